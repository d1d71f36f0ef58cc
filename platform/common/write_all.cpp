/*
 * Pushes bytes to a descriptor until none are left; the stream function throws the error number
 * that this returns.
 */
#include "platform/common/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "console/host.h"

namespace brisalven {

int writeAll(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written > 0) {
            // After 10 of 30 bytes, the next write starts 10 further on with 20 left.
            bytes += written;
            length -= static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EINTR) {
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd output{fd, POLLOUT, 0};
            ::poll(&output, 1, -1);
        } else {
            // A write that returns 0 sets no errno, so EIO stands for it.
            return written < 0 ? errno : EIO;
        }
    }
    return 0;
}

void writeToStream(std::FILE* stream, const char* bytes, std::size_t length) {
    const int fd = ::fileno(stream);
    if (fd < 0) {
        if (length > 0 && std::fwrite(bytes, 1, length, stream) != length)
            throw OutputFailed{errno};
        return;
    }
    // Text still buffered in the stream is not flushed first.
    if (const int errorNumber = writeAll(fd, bytes, length); errorNumber != 0)
        throw OutputFailed{errorNumber};
}

}  // namespace brisalven

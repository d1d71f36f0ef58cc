// The page hands the rooms' batch UTF-8 only (the browser decodes a file's UTF-16), so the
// named encodings of --encoding stay the command's: without the C library's converter, whose
// tables would weigh more than the rest of the program.
#include <iconv.h>

#include <cerrno>
#include <cstddef>

extern "C" iconv_t iconv_open(const char*, const char*) {
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);
}

extern "C" std::size_t iconv(iconv_t, char**, std::size_t*, char**, std::size_t*) {
    errno = EBADF;
    return static_cast<std::size_t>(-1);
}

extern "C" int iconv_close(iconv_t) {
    return 0;
}

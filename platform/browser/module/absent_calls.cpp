// The system calls that WebAssembly's C library lacks, for the engine alone: there it reads its
// rooms from text and its typed lines from a temporary file, so that these only fail, as a
// call the system does not offer fails.
#include <poll.h>
#include <signal.h>
#include <time.h>

#include <cerrno>

extern "C" int memfd_create(const char*, unsigned) {
    errno = ENOSYS;
    return -1;
}

extern "C" int ppoll(pollfd*, nfds_t, const timespec*, const sigset_t*) {
    errno = ENOSYS;
    return -1;
}

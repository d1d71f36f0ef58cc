#pragma once

#include <cstddef>
#include <cstdio>

namespace brisalven {

// Writes all of the bytes, making a write that a signal cut short again and waiting on a
// descriptor left non-blocking by another process; 0, or the error of the write that failed.
// Safe in a signal handler.
int writeAll(int fd, const char* bytes, std::size_t length);

// The same on a stream's descriptor, past stdio (which takes an interrupted write for an
// error); a stream without one (in memory, in the tests) through stdio. Throws OutputFailed.
void writeToStream(std::FILE* stream, const char* bytes, std::size_t length);

}  // namespace brisalven

/*
 * Runs a batch on text put in a real file, since runRooms takes a path, and hands back its status,
 * output and standard error for exact comparison.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/rooms/rooms_run.h"

namespace brisalven::testing {

// A file of the test's own, removed at the end.
struct TemporaryFile {
    explicit TemporaryFile(std::string_view text) {
        // A writable array, because mkstemp replaces the X's in place; path is therefore set after
        // the call.
        char name[] = "/tmp/brisalven-rooms-XXXXXX";
        const int fd = ::mkstemp(name);
        path = name;
        std::size_t written = 0;
        while (written < text.size()) {
            // One write may take only part of the text, so the next resumes at written.
            const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
            if (n <= 0) break;
            written += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }
    ~TemporaryFile() { std::remove(path.c_str()); }
    // A copy's destructor would remove the file while the other object still names it.
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    std::string path;
};

// What a batch wrote and returned.
struct RoomsResult {
    int status = 0;
    std::string output;
    std::string errors;  // standard error
};

inline RoomsResult runRoomsOn(const std::string& path, OutputFormat format) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* output = ::open_memstream(&buffer, &size);
    RoomsResult result;
    ::testing::internal::CaptureStderr();
    result.status = runRooms(path, format, output);
    std::fflush(stderr);
    result.errors = ::testing::internal::GetCapturedStderr();
    // Closing the stream brings buffer and size up to date, so both are read only afterwards; the
    // buffer is then ours to free.
    std::fclose(output);
    result.output.assign(buffer, size);
    std::free(buffer);
    return result;
}

}  // namespace brisalven::testing

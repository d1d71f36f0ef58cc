// libFuzzer target for a batch of rooms: the fuzzed bytes are the CSV file. The first byte
// picks the output's format and how many bytes one read of the file takes (1 to 64), so that
// records and cells fall across reads everywhere. The file is read twice: by the CSV reader
// alone, and by the whole batch, on a file in memory.
//
// Invariants: records come on lines that never go back; each cell of a sound record starts
// inside its bytes, on or after its line; the batch ends with one of its statuses and writes
// something for a file whose header names the answers.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/rooms/csv_reader.h"
#include "platform/rooms/rooms_run.h"

using namespace brisalven;

namespace {

void check(bool condition, int line = __builtin_LINE()) {
    if (condition) return;
    std::fprintf(stderr, "check failed at line %d\n", line);
    std::abort();
}

int fileOf(const std::uint8_t* data, std::size_t size) {
    const int fd = ::memfd_create("rooms", MFD_CLOEXEC);
    check(fd >= 0);
    check(::write(fd, data, size) == static_cast<ssize_t>(size));
    check(::lseek(fd, 0, SEEK_SET) == 0);
    return fd;
}

void readRecords(const std::uint8_t* data, std::size_t size, std::size_t readBytes) {
    const int fd = fileOf(data, size);
    CsvReader reader(fd, readBytes);
    CsvRecord record;
    std::size_t line = 0;
    while (reader.next(record)) {
        check(record.line >= line);
        line = record.line;
        // A record with a fault keeps only what names its room.
        if (record.fault != CsvFault::None) continue;
        check(record.rawStarts.size() == record.cells.size());
        for (std::size_t i = 0; i < record.cells.size(); ++i) {
            check(record.rawStarts[i] <= record.raw.size());
            check(record.placeOfCell(i).line >= record.line);
        }
    }
    ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t choice = data[0];
    ++data;
    --size;
    readRecords(data, size, 1 + (choice >> 2) % 64);

    const int fd = fileOf(data, size);
    char* text = nullptr;
    std::size_t length = 0;
    std::FILE* output = ::open_memstream(&text, &length);
    check(output != nullptr);
    constexpr RoomsFormat Formats[] = {RoomsFormat::Csv, RoomsFormat::Json, RoomsFormat::Worksheet,
                                       RoomsFormat::Csv};
    const int status = runRooms("/proc/self/fd/" + std::to_string(fd), Formats[choice & 3], output);
    std::fclose(output);
    check(status == RoomsAllDoneStatus || status == RoomsSomeFailedStatus ||
          status == RoomsFileErrorStatus);
    check(status == RoomsFileErrorStatus || length > 0);
    std::free(text);
    ::close(fd);
    return 0;
}

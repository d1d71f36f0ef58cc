// libFuzzer target for a batch of rooms: the fuzzed bytes are the CSV file. The first byte
// picks the output's format and the size of the pieces (1 to 64 bytes) the CSV parser is fed,
// so that records and cells fall across pieces everywhere. The bytes go to the parser alone,
// whole and in pieces, and to the whole batch, on a file in memory.
//
// Invariants: the parser gives the same records however its input is cut; records come on
// lines that never go back; each cell of a sound record starts inside its bytes, on or after
// its line, and no record keeps more than the limit; the batch ends with one of its statuses
// and writes something for a file whose header names the answers.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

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

// The records of `text` fed in pieces of `piece` bytes, each as a line of text.
std::vector<std::string> parsedRecords(std::string_view text, std::size_t piece) {
    CsvParser parser;
    CsvRecord record;
    std::vector<std::string> records;
    std::size_t line = 0;
    const auto keep = [&] {
        check(record.line >= line);
        line = record.line;
        check(record.raw.size() <= MaxRecordBytes);
        if (record.fault == CsvFault::None) {
            check(record.rawStarts.size() == record.cells.size());
            for (std::size_t i = 0; i < record.cells.size(); ++i) {
                check(record.rawStarts[i] <= record.raw.size());
                check(record.placeOfCell(i).line >= record.line);
            }
        }
        std::string shown = std::to_string(record.line) + " " + faultText(record.fault) + " " +
                            std::to_string(record.faultPlace.line) + ":" +
                            std::to_string(record.faultPlace.column);
        for (const std::string_view cell : record.cells) {
            shown += '|';
            shown += cell;
        }
        records.push_back(shown);
    };
    for (std::size_t at = 0; at < text.size(); at += piece) {
        std::string_view rest = text.substr(at, std::min(piece, text.size() - at));
        while (!rest.empty()) {
            const CsvFed fed = parser.feed(rest, record);
            rest.remove_prefix(fed.taken);
            if (fed.record) keep();
        }
    }
    while (parser.finish(record)) keep();
    return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t choice = data[0];
    ++data;
    --size;
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    check(parsedRecords(file, 1 + (choice >> 2) % 64) == parsedRecords(file, size + 1));

    const int fd = fileOf(data, size);
    char* text = nullptr;
    std::size_t length = 0;
    std::FILE* output = ::open_memstream(&text, &length);
    check(output != nullptr);
    constexpr OutputFormat Formats[] = {OutputFormat::Csv, OutputFormat::Json,
                                        OutputFormat::Worksheet, OutputFormat::Csv};
    const int status = runRooms("/proc/self/fd/" + std::to_string(fd), Formats[choice & 3], output);
    std::fclose(output);
    check(status == RoomsAllDoneStatus || status == RoomsSomeFailedStatus ||
          status == RoomsFileErrorStatus);
    check(status == RoomsFileErrorStatus || length > 0);
    std::free(text);
    ::close(fd);
    return 0;
}

#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "estimator/report_html.h"
#include "platform/rooms/rooms_columns.h"

namespace brisalven {

struct Worksheet;

// A batch writes the formats of OutputFormat but the transcript (Csv, Json, Worksheet, Html);
// Html, the report, keeps every room until the house row, to show the house's table before
// them.

inline constexpr int RoomsAllDoneStatus = 0;
inline constexpr int RoomsSomeFailedStatus = 1;
inline constexpr int RoomsFileErrorStatus = 2;
// --check: a value the file holds is not the one computed. The 1 of a failed room, as cmp and
// diff say 1 for a difference: either way the file is not all that it computes.
inline constexpr int RoomsDifferStatus = 1;

// How the file is read, beside its answers. `carried`: the extra columns (or a JSON file's
// extra top-level strings) written again unchanged in every record, after the room's name.
// `check`: every value the file holds that Brisalven computed (its worksheet's numbers, the
// totals, end.*, the house row's) compared with the one computed, each difference told and
// its record's status "differs"; the status is then RoomsAllDoneStatus or RoomsDifferStatus,
// whether or not rooms failed.
struct RoomsReading {
    std::vector<std::string> carried;
    bool check = false;
};

// What a batch is told beside its file and its format.
struct RoomsOptions {
    std::string_view encoding;             // of the file; empty for UTF-8
    RoomsReading reading;                  // --carry, --check
    ReportContext report;                  // what an Html report says of itself
    const RoomsColumns* chosen = nullptr;  // the columns of the CSV or JSON records; all if none
};

// The batch stopped by a signal (SIGINT, SIGTERM or SIGHUP) at a record's edge: the records
// before it are written whole, the house row is not, and standard error says where it stopped.
// The process is then to end as the signal ends it.
struct RoomsStopped {
    int signalNumber = 0;
};

// Runs the questionnaire for every row of the CSV file at `path` ("-": standard input), each
// row's cells answering its entries, and writes one record a room to `output` as the rows are
// read, then the house row: the exact sum of the totals of the rooms computed, rounded once.
// Every file Brisalven writes reads back: the columns it computed are known by name and not
// answers, a house row (status "total") is skipped, a row whose run ended early (end.kind
// "break") fails; a file whose first character that is not blank is "{" is JSON
// (JsonRoomsParser), each document a room.
// The file is UTF-8 (or UTF-16 with its byte order mark), or in `encoding` where one is given
// (options.encoding, encodingKnown). Problems go to standard error as "brisalven: FILE:LINE:COLUMN:
// ..." and into the failing row's message. Where `output` is a terminal, the rooms' names show
// their controls visibly (visibleText); in a file or a pipe they stay as they are. Returns
// RoomsAllDoneStatus, RoomsSomeFailedStatus, or RoomsFileErrorStatus for a file that cannot be read
// or a header that does not name the answers (before any room). Throws OutputFailed when the output
// cannot be written, RoomsStopped as above.
int runRooms(std::string_view path, OutputFormat format, std::FILE* output,
             const RoomsOptions& options = {});

// One room as the batch reads and computes it: its name, its line in the file, whether it was
// computed (or the message why not, and of a menu that selects nothing) and its worksheet.
struct RoomRead {
    std::string_view name;
    std::size_t line = 0;
    bool done = false;
    std::string_view message;
    const Worksheet& worksheet;
};

// Every room of the file at `path` as runRooms reads and computes it, its problems told on
// standard error as runRooms tells them, handed to `room` in order; nothing is written.
// Returns runRooms's statuses.
int readRooms(std::string_view path, const std::function<void(const RoomRead&)>& room,
              std::string_view encoding = {});

// Where a batch over text hands what it makes: each record whole as it is made (the CSV header
// line, a room, the house row), in the bytes runRooms writes; and each problem as runRooms
// tells it on standard error, without "brisalven: " and the line end. `record` returns false
// to stop the batch at that record's edge.
struct RoomsSink {
    bool (*record)(void* context, std::string_view text) = nullptr;
    void (*problem)(void* context, std::string_view message) = nullptr;
    void* context = nullptr;
};

// The status of a batch that the sink stopped: no house row.
inline constexpr int RoomsSinkStoppedStatus = 3;

// The batch as runRooms makes it, over the text `text` (CSV or JSON, told apart as runRooms
// does) named `file` in the messages, handed to `sink`: no signals, no progress, nothing
// written, no state outside the call. Returns runRooms's statuses, or RoomsSinkStoppedStatus.
// `report`: what an Html report says of itself.
int runRoomsText(std::string_view file, std::string_view text, OutputFormat format,
                 const RoomsSink& sink, const RoomsReading& reading = {},
                 const ReportContext& report = {});

}  // namespace brisalven

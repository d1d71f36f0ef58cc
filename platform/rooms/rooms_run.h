#pragma once

#include <cstdio>
#include <string_view>

#include "estimator/report_html.h"

namespace brisalven {

// Html: the report, which keeps every room until the house row, to show the house's table
// before them.
enum class RoomsFormat { Csv, Json, Worksheet, Html };

inline constexpr int RoomsAllDoneStatus = 0;
inline constexpr int RoomsSomeFailedStatus = 1;
inline constexpr int RoomsFileErrorStatus = 2;

// The batch stopped by a signal (SIGINT, SIGTERM or SIGHUP) at a record's edge: the records
// before it are written whole, the house row is not, and standard error says where it stopped.
// The process is then to end as the signal ends it.
struct RoomsStopped {
    int signalNumber = 0;
};

// Runs the questionnaire for every row of the CSV file at `path` ("-": standard input), each
// row's cells answering its entries, and writes one record a room to `output` as the rows are
// read, then the house row: the exact sum of the totals of the rooms computed, rounded once.
// The file is UTF-8 (or UTF-16 with its byte order mark), or in `encoding` where one is given
// (encodingKnown). Problems go to standard error as "brisalven: FILE:LINE:COLUMN: ..." and
// into the failing row's message. Where `output` is a terminal, the rooms' names show their
// controls visibly (visibleText); in a file or a pipe they stay as they are.
// Returns RoomsAllDoneStatus, RoomsSomeFailedStatus, or RoomsFileErrorStatus for a file that
// cannot be read or a header that does not name the answers (before any room). Throws
// OutputFailed when the output cannot be written, RoomsStopped as above.
// `report`: what an Html report says of itself.
int runRooms(std::string_view path, RoomsFormat format, std::FILE* output,
             std::string_view encoding = {}, const ReportContext& report = {});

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

// The batch as runRooms makes it, over the CSV text `text` named `file` in the messages, handed
// to `sink`: no signals, no progress, nothing written, no state outside the call. Returns
// runRooms's statuses, or RoomsSinkStoppedStatus.
int runRoomsText(std::string_view file, std::string_view text, RoomsFormat format,
                 const RoomsSink& sink, const ReportContext& report = {});

}  // namespace brisalven

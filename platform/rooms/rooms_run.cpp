#include "platform/rooms/rooms_run.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/host.h"
#include "console/utf8.h"
#include "estimator/json_text.h"
#include "estimator/visible_text.h"
#include "estimator/worksheet.h"
#include "number/exact_sum.h"
#include "number/format_number.h"
#include "platform/common/write_all.h"
#include "platform/rooms/csv_reader.h"
#include "platform/rooms/room_cells.h"
#include "platform/rooms/room_console.h"
#include "platform/rooms/room_layout.h"
#include "platform/rooms/rooms_check.h"
#include "platform/rooms/rooms_columns.h"
#include "platform/rooms/rooms_output.h"
#include "platform/rooms/rooms_records.h"
#include "platform/rooms/rooms_signals.h"

namespace brisalven {

namespace {

// "after 2 rooms, to line 3": how far a batch came before it ended early.
std::string roomsSoFar(std::size_t rooms, std::size_t lastLine) {
    return "after " + std::to_string(rooms) + " rooms" +
           (rooms == 0 ? "" : ", to line " + std::to_string(lastLine));
}

// The menu cells that select no row: each keeps its zero factor, as in the dialogue, and is
// told, in the file's own text of the cell.
std::vector<std::string> choiceNotes(const Worksheet& worksheet, const RoomCells& cells) {
    std::vector<std::string> notes;
    for (const std::size_t q : menusSelectingNone(worksheet)) {
        const std::string_view key = Questions[q].choiceKey;
        std::string_view cell;
        for (std::size_t entry = 0; entry < RoomEntryCount; ++entry)
            if (RoomEntries[entry].column == key) cell = cells[entry];
        const bool window = q >= FirstSunQuestion && q < FirstSunQuestion + ShadedOrientationCount;
        notes.push_back(std::string(key) + " " + shownCell(cell) +
                        (window ? " selects no shading row; that window adds 0"
                                : " selects no construction row; that wall adds 0"));
    }
    return notes;
}

// The first control code in a cell, one that a typed line would take as a key: a C0 code but
// a tab, DEL, or a C1 code. The cell is UTF-8 (Utf8Cells), so a C1 code is U+0080 to U+009F.
std::optional<char32_t> controlIn(std::string_view cell) {
    for (std::size_t at = 0; at < cell.size(); ++at) {
        const auto code = static_cast<unsigned char>(cell[at]);
        if (code >= 0x20 && code < 0x7F) continue;  // printable ASCII, nearly every byte
        if (code < 0x20 && code != '\t') return code;
        if (code == 0x7F) return code;
        if (code == 0xC2 && at + 1 < cell.size()) {
            const auto next = static_cast<unsigned char>(cell[at + 1]);
            if (next >= 0x80 && next < 0xA0) return next;
        }
    }
    return std::nullopt;
}

class RoomRunner {
  public:
    RoomRunner(std::string_view file, const Layout& layout, std::size_t columns,
               const Complaints& complain, WorksheetRows rows)
        : file_(file), layout_(layout), columns_(columns), complain_(complain), rows_(rows) {}

    // What a room computed has to tell, for standard error: one line, or none.
    std::string note;

    Room run(const CsvRecord& record) {
        Room room;
        RunRecord run;
        cells_ = RoomCells{};
        run.answers.reserve(RoomEntryCount);
        room.name = cellOf(record, layout_.roomColumn);
        for (const std::size_t column : layout_.carriedColumns)
            room.carried.push_back(cellOf(record, column));
        if (record.fault != CsvFault::None) {
            fail(room, run,
                 placeText(file_, record.faultPlace) + std::string(faultText(record.fault)) +
                     (record.detail.empty() ? "" : ": " + record.detail));
        } else if (cellOf(record, layout_.endKindColumn) == "break") {
            // A saved run that ended before its last answer: the answers after it are not in
            // the file, and would be read as blank ones.
            fail(room, run,
                 placeText(file_, record.placeOfCell(*layout_.endKindColumn)) +
                     "the run held here ended early (end.kind break); its answers are not all in "
                     "the file");
        } else if (!layout_.namesAnAnswer) {
            fail(room, run,
                 placeText(file_, {record.line, 1}) +
                     "no column names an answer (such as doorWidth or floorArea): nothing to "
                     "estimate");
        } else if (record.cells.size() > columns_) {
            fail(room, run,
                 placeText(file_, record.placeOfCell(columns_)) +
                     std::to_string(record.cells.size()) + " cells, the header has " +
                     std::to_string(columns_));
        } else {
            compute(room, run, record);
        }
        room.worksheet = makeWorksheet(std::move(run), rows_);
        note.clear();
        if (room.done) {
            for (const std::string& choice : choiceNotes(room.worksheet, cells_)) {
                if (!room.message.empty()) room.message += "; ";
                room.message += choice;
            }
            if (!room.message.empty())
                note = file_ + ":" + std::to_string(record.line) + ": " + room.message;
        }
        return room;
    }

  private:
    // The room's worksheet is then what a piped run of the answers before the failing one
    // gives: its input ends there, which is a break.
    void fail(Room& room, RunRecord& run, std::string message) {
        room.done = false;
        complain_(message);
        run.end = {EndKind::Break, ErrorEndStatus, BreakText, 0};
        room.message = std::move(message);
    }

    void compute(Room& room, RunRecord& run, const CsvRecord& record) {
        RoomCells& cells = cells_;
        for (std::size_t column = 0; column < record.cells.size(); ++column) {
            const std::size_t entry = layout_.entryOf[column];
            if (entry == RoomColumn || entry == HeldColumn || entry == CarriedColumn) continue;
            if (entry == UnnamedColumn) {
                if (record.cells[column].empty()) continue;
                fail(room, run,
                     placeText(file_, record.placeOfCell(column)) +
                         "a column with no name in the header holds " +
                         shownCell(record.cells[column]));
                return;
            }
            cells[entry] = record.cells[column];
            // A cell is data: a control code in it is not typed as the key it would be.
            if (const std::optional<char32_t> code = controlIn(cells[entry])) {
                std::string shown;
                appendByteCode(shown, static_cast<std::uint8_t>(*code));
                fail(room, run,
                     placeText(file_, record.placeOfCell(column)) +
                         std::string(RoomEntries[entry].column) + ": " + shownCell(cells[entry]) +
                         " holds a control code (" + shown + ")");
                return;
            }
        }
        try {
            runRoomCells(cells, run);
        } catch (const CellRejected& rejected) {
            fail(
                room, run,
                placeText(file_, record.placeOfCell(columnOf(rejected.entry, record).value_or(0))) +
                    rejectedCellText(rejected, cells[rejected.entry]));
            return;
        }
        if (run.end.kind == EndKind::Error) {
            // Told at the cell of the question whose step failed, where the file has it.
            const WorksheetEnd end = run.end;
            std::string where = file_ + ":" + std::to_string(record.line) + ": ";
            for (std::size_t entry = 0; entry < RoomEntryCount; ++entry) {
                const RoomEntry& asked = RoomEntries[entry];
                const std::optional<std::size_t> column = columnOf(entry, record);
                if (!asked.menu && Questions[asked.question].step == end.errorStep && column)
                    where = placeText(file_, record.placeOfCell(*column)) +
                            std::string(asked.column) + ": ";
            }
            fail(room, run, where + end.message);
            run.end = end;
            return;
        }
        if (run.end.kind == EndKind::Break) {  // a Ctrl+C in a cell
            fail(room, run, file_ + ":" + std::to_string(record.line) + ": " + BreakText);
            return;
        }
        room.done = true;
    }

    // The column of an entry, where the record has a cell for it.
    std::optional<std::size_t> columnOf(std::size_t entry, const CsvRecord& record) const {
        for (std::size_t column = 0; column < record.cells.size(); ++column)
            if (layout_.entryOf[column] == entry) return column;
        return std::nullopt;
    }

    std::string file_;
    const Layout& layout_;
    std::size_t columns_;
    RoomCells cells_{};
    const Complaints& complain_;
    WorksheetRows rows_;
};

std::uint64_t eightBytes(const std::uint8_t* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

struct FileCloser {
    int fd;
    ~FileCloser() {
        if (fd != STDIN_FILENO) ::close(fd);
    }
};

// Cells whose bytes are not all UTF-8, made so: each byte that starts no character becomes
// U+FFFD, as every output then shows it. The first such place in the file is told once.
class Utf8Cells {
  public:
    Utf8Cells(std::string_view file, const Complaints& complain)
        : file_(file), complain_(complain) {}
    void mend(CsvRecord& record) {
        // Commas and quotes fall between characters: cells cut from valid UTF-8 are valid.
        if (record.fault == CsvFault::None && isUtf8(record.raw)) return;
        std::size_t bad = 0;
        for (; bad < record.cells.size(); ++bad)
            if (!isUtf8(record.cells[bad])) break;
        if (bad == record.cells.size()) return;
        if (!told_) {
            told_ = true;
            complain_(placeText(file_, record.placeOfCell(bad)) +
                      "bytes that are not UTF-8, read as U+FFFD; --encoding=NAME reads another "
                      "encoding (such as --encoding=CP1252 or LATIN1)");
        }
        mended_.assign(record.cells.size(), {});
        for (std::size_t cell = bad; cell < record.cells.size(); ++cell) {
            if (isUtf8(record.cells[cell])) continue;
            mended_[cell] = mendedText(record.cells[cell]);
            record.cells[cell] = mended_[cell];
        }
    }

  private:
    static bool isUtf8(std::string_view text) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        std::size_t at = 0;
        while (at < text.size()) {
            // ASCII eight bytes at a time: a record is mostly that.
            while (text.size() - at >= 8 && (eightBytes(bytes + at) & 0x8080808080808080u) == 0)
                at += 8;
            if (at == text.size()) break;
            if (bytes[at] < 0x80) {
                ++at;
                continue;
            }
            const Utf8Character character = decodeUtf8(bytes + at, text.size() - at);
            if (character.kind != Utf8Character::Kind::Complete) return false;
            at += character.length;
        }
        return true;
    }
    static std::string mendedText(std::string_view text) {
        std::string mended;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        std::size_t at = 0;
        while (at < text.size()) {
            const Utf8Character character = decodeUtf8(bytes + at, text.size() - at);
            if (character.kind == Utf8Character::Kind::Complete) {
                mended.append(text.substr(at, character.length));
                at += character.length;
            } else {
                mended += "\xEF\xBF\xBD";
                ++at;
            }
        }
        return mended;
    }

    std::string file_;
    const Complaints& complain_;
    bool told_ = false;
    std::vector<std::string> mended_;
};

// How a batch ended: its status, how many rooms it took, and whether it stopped early (by a
// signal or by the sink) after the room of `lastLine`.
struct BatchEnd {
    int status = RoomsAllDoneStatus;
    bool stopped = false;
    std::size_t rooms = 0;
    std::size_t lastLine = 0;
};

// The rooms of `reader` after its header, each written to `out` as it is computed, then the
// house row unless the batch is stopped: by `stopRequested` (a signal's flag) or by the sink.
// `onTerminal`: the names show their controls visibly.
BatchEnd runBatch(const std::string& file, CsvReader& reader, OutputFormat format, Output& out,
                  bool onTerminal, const Complaints& complain, Progress* progress,
                  const volatile std::sig_atomic_t* stopRequested, const RoomsReading& reading,
                  const ReportContext& report, const RoomsColumns* chosen,
                  const std::function<void(const RoomRead&)>* onRoom = nullptr) {
    Records records(format, out, onTerminal, report, chosen);
    records.carried = reading.carried;
    reader.jsonCarried = reading.carried;
    std::size_t differing = 0;                          // --check: the records that differ
    std::optional<std::vector<std::string>> heldHouse;  // the file's own house row
    std::size_t heldHouseLine = 0;
    std::optional<Layout> layoutKept;
    Utf8Cells utf8(file, complain);
    std::size_t computed = 0;
    std::size_t failed = 0;
    ExactSum house;
    BatchEnd end;
    bool headerRead = false;
    const auto stopped = [&] {
        return out.refused() || (stopRequested != nullptr && *stopRequested != 0);
    };
    const auto roomsDone = [&] {
        if (progress != nullptr) progress->end(computed + failed);
    };
    // The next record; the output is flushed before a wait, so that a reader of the pipe sees
    // each room soon.
    const auto next = [&](CsvRecord& record) {
        while (true) {
            const CsvReadStep step = reader.next(record);
            if (step != CsvReadStep::WouldWait) return step == CsvReadStep::Record;
            out.flush();
            reader.wait();
        }
    };
    try {
        CsvRecord record;
        if (!next(record)) {
            complain(file + ": no header line");
            return {RoomsFileErrorStatus};
        }
        utf8.mend(record);
        LayoutRead read = readLayout(file, record, reading.carried);
        for (const std::string& problem : read.problems) complain(problem);
        if (!read.layout) return {RoomsFileErrorStatus};
        layoutKept = std::move(read.layout);
        const Layout& layout = *layoutKept;
        headerRead = true;
        // Only the worksheets for people and the report show the rows, and the rooms handed
        // to `onRoom` may be shown so.
        const bool rowsShown =
            format == OutputFormat::Worksheet || format == OutputFormat::Html || onRoom != nullptr;
        RoomRunner runner(file, layout, record.cells.size(), complain,
                          rowsShown ? WorksheetRows::Made : WorksheetRows::Left);
        records.header();
        while (!stopped() && next(record)) {
            utf8.mend(record);
            // The house row of a file Brisalven wrote: the house is summed again.
            if (record.fault == CsvFault::None && cellOf(record, layout.statusColumn) == "total") {
                heldHouse.emplace(record.cells.begin(), record.cells.end());
                heldHouseLine = record.line;
                continue;
            }
            if (!holdsARoom(layout, record)) continue;
            Room room = runner.run(record);
            if (!runner.note.empty()) complain(runner.note);
            if (reading.check && record.fault == CsvFault::None &&
                cellOf(record, layout.endKindColumn) != "break") {
                const std::vector<HeldDifference> differences =
                    roomDifferences(layout, record, room.worksheet, room.done);
                const std::string where = file + ":" + std::to_string(record.line) + ": " +
                                          (room.name.empty() ? "" : shownCell(room.name) + ": ");
                for (const HeldDifference& difference : differences)
                    complain(where + differenceText(difference));
                if (!differences.empty()) {
                    ++differing;
                    room.differs = true;
                    if (!room.message.empty()) room.message += "; ";
                    room.message += differencesNote(differences);
                }
            }
            if (onRoom != nullptr)
                (*onRoom)({room.name, record.line, room.done, room.message, room.worksheet});
            records.room(room, record.line, file);
            if (room.done) {
                ++computed;
                addExactly(house, room.worksheet.estimate.totalBtuPerHour);
            } else {
                ++failed;
            }
            if (progress != nullptr) progress->roomDone(computed + failed);
            end.lastLine = record.line;
        }
    } catch (const CsvReadFailed& failure) {
        out.flush();
        roomsDone();
        std::string where;
        if (headerRead)
            where = ", " + roomsSoFar(computed + failed, end.lastLine) + "; no house row";
        complain("cannot read " + file + ": " + std::strerror(failure.errorNumber) + where);
        return {RoomsFileErrorStatus};
    } catch (const CsvReadStopped&) {
    }
    end.rooms = computed + failed;
    if (stopped()) {
        out.flush();
        end.stopped = true;
        return end;
    }
    // The exact sum of the rooms' totals, rounded once: the same in any order.
    std::optional<Single> total;
    std::string houseMessage;
    try {
        total = roundedSum(house);
    } catch (const RunTimeError& error) {
        houseMessage = std::string(errorMessage(error.code)) + " in the total of the " +
                       std::to_string(computed) + " rooms computed";
        complain(file + ": " + houseMessage);
    }
    if (reading.check && heldHouse) {
        const std::vector<HeldDifference> differences =
            houseDifferences(*layoutKept, *heldHouse, total);
        for (const HeldDifference& difference : differences)
            complain(file + ":" + std::to_string(heldHouseLine) +
                     ": house: " + differenceText(difference));
        if (!differences.empty()) {
            ++differing;
            if (!houseMessage.empty()) houseMessage += "; ";
            houseMessage += differencesNote(differences);
        }
    }
    records.house(computed, failed, total, houseMessage);
    out.flush();
    roomsDone();
    end.status = failed == 0 ? RoomsAllDoneStatus : RoomsSomeFailedStatus;
    // What --check asks is whether the file's values agree: a room that fails does so again,
    // the same.
    if (reading.check) end.status = differing == 0 ? RoomsAllDoneStatus : RoomsDifferStatus;
    return end;
}

}  // namespace

int runRooms(std::string_view path, OutputFormat format, std::FILE* output,
             const RoomsOptions& options) {
    const Complaints complain;
    const bool standardInput = path == "-";
    // The file's name as every message shows it: a name may hold controls too.
    const std::string file = standardInput ? std::string("standard input") : visibleText(path);
    const int fd = standardInput ? STDIN_FILENO : ::open(std::string(path).c_str(), O_RDONLY);
    if (fd < 0) {
        complain("cannot open " + file + ": " + std::strerror(errno));
        return RoomsFileErrorStatus;
    }
    FileCloser closer{fd};
    Output out(output);
    CsvReader reader(fd, options.encoding);
    const StopSignals stopSignals;
    reader.stopRequested = &stopSignal;
    reader.stopSignals = StopSignals::signals();
    const int outputFd = ::fileno(output);
    Progress progress;
    const BatchEnd end =
        runBatch(file, reader, format, out, outputFd >= 0 && ::isatty(outputFd) != 0, complain,
                 &progress, &stopSignal, options.reading, options.report, options.chosen);
    if (end.stopped) {
        const int signalNumber = stopSignal;
        progress.end(end.rooms);
        complain(file + ": stopped by a signal (" + std::string(strsignal(signalNumber)) + ") " +
                 roomsSoFar(end.rooms, end.lastLine) + "; no house row");
        throw RoomsStopped{signalNumber};
    }
    return end.status;
}

int readRooms(std::string_view path, const std::function<void(const RoomRead&)>& room,
              std::string_view encoding) {
    const Complaints complain;
    const std::string file = path == "-" ? std::string("standard input") : visibleText(path);
    const int fd = path == "-" ? STDIN_FILENO : ::open(std::string(path).c_str(), O_RDONLY);
    if (fd < 0) {
        complain("cannot open " + file + ": " + std::strerror(errno));
        return RoomsFileErrorStatus;
    }
    FileCloser closer{fd};
    // The records the batch makes, which nobody reads.
    const RoomsSink discard{[](void*, std::string_view) { return true; }, nullptr, nullptr};
    Output out(discard);
    CsvReader reader(fd, encoding);
    return runBatch(file, reader, OutputFormat::Csv, out, false, complain, nullptr, nullptr, {}, {},
                    nullptr, &room)
        .status;
}

int runRoomsText(std::string_view file, std::string_view text, OutputFormat format,
                 const RoomsSink& sink, const RoomsReading& reading, const ReportContext& report) {
    const Complaints complain{&sink};
    Output out(sink);
    CsvReader reader(text);
    const BatchEnd end = runBatch(visibleText(file), reader, format, out, false, complain, nullptr,
                                  nullptr, reading, report, nullptr);
    return end.stopped ? RoomsSinkStoppedStatus : end.status;
}

}  // namespace brisalven

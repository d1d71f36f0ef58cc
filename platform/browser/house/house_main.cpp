// The entry points of the page's house, a program of its own that the page loads only when the
// house is needed or a run has ended: the rooms' batch over the house's file, as brisalven
// --rooms writes it, and the worksheet of the page's run from its record.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/pc_keys.h"
#include "console/screen_console.h"
#include "estimator/json_text.h"
#include "estimator/questions.h"
#include "estimator/run_record_text.h"
#include "estimator/text_formats.h"
#include "estimator/worksheet.h"
#include "platform/common/cp437.h"
#include "platform/rooms/csv_reader.h"
#include "platform/rooms/room_layout.h"
#include "platform/rooms/rooms_run.h"
#include "platform/text/text_host.h"

using namespace brisalven;

namespace {

// The text the page asked for last.
std::string rendered;

// Types a result link's lines (the glyphs, each line ended by a line feed), then at a break
// the line of the break and Ctrl+C; shows nothing, and its clock steps as the text host's.
class LinesHost final : public Host {
  public:
    LinesHost(std::string_view entered, bool breaks) : entered_(entered), breaks_(breaks) {}

    std::optional<Key> waitKey(const PendingBreak& pendingBreak, std::optional<HostTime>) override {
        if (pendingBreak.isPending()) return std::nullopt;
        if (at_ < entered_.size()) {
            const Key key = Utf8KeyDecoder::takeKey(entered_, at_);
            if (key.scanCode == 0 && key.code == '\n') return characterKey(EnterCode);
            return key;
        }
        // A link that ends before the run: Ctrl+C after a break's line, Enter alone otherwise.
        return characterKey(breaks_ ? 3 : EnterCode);
    }
    bool keyWaiting() override { return true; }
    void present(Screen& screen) override { screen.scrolledOffRows.clear(); }
    void endRun(Screen& screen) override { screen.scrolledOffRows.clear(); }
    HostTime now() override { return now_; }
    bool waitUntil(HostTime deadline, const PendingBreak& pendingBreak) override {
        if (pendingBreak.isPending()) return false;
        now_ = std::max(now_, deadline);
        return true;
    }
    void toneOn(Tone) override {}
    void toneOff() override {}

  private:
    std::string_view entered_;
    std::size_t at_ = 0;
    bool breaks_ = false;
    HostTime now_{};
};

// A house's row for a run, in the columns of houseHeader: its name, then each entry's line as
// Enter accepted it (in the glyphs a file holds). A file cannot hold a break (a cell is data):
// after one, the entries the run did not take are empty cells, Enter alone.
std::string houseRow(std::string_view name, const Worksheet& worksheet) {
    std::array<std::string, EntryCount> cells;
    for (const WorksheetAnswer& answer : worksheet.answers) {
        std::string& cell = cells[entryIndex(answer.entry)];
        appendCp437Utf8(cell, answer.typed);
    }
    std::string row = csvField(name);
    for (const std::string& cell : cells) {
        row += ',';
        appendCsvField(row, cell);
    }
    return row + "\r\n";
}

std::string houseHeader() {
    std::string header = "room";
    for (const Entry& entry : Entries) {
        header += ',';
        header += entry.key;
    }
    return header + "\r\n";
}

// The last batch of rooms: its records and its problems, each ended by a line feed.
std::string roomsOutput, roomsProblems;

}  // namespace

extern "C" {

// The worksheet of a run of the page from its record (brisalven_run_record's text), as the native
// program writes it: 0 the text, 1 JSON, 2 CSV (header and row); null for a text that is not a
// record.
EMSCRIPTEN_KEEPALIVE const char* brisalven_worksheet(const char* record, int format) {
    std::optional<RunRecord> run = runRecordOfText(record);
    if (!run) return nullptr;
    const Worksheet worksheet = makeWorksheet(std::move(*run));
    switch (format) {
        case 0:
            rendered = worksheetText(worksheet);
            break;
        case 1:
            rendered = worksheetJson(worksheet);
            break;
        default:
            rendered = worksheetCsvHeader() + worksheetCsvRow(worksheet);
            break;
    }
    return rendered.c_str();
}

// The header of the house's file: the room's name, then every entry a run may ask.
EMSCRIPTEN_KEEPALIVE const char* brisalven_house_header() {
    rendered = houseHeader();
    return rendered.c_str();
}

// The row of a room kept as a result link's lines (as the page's brisalven_entered gives them):
// the run those lines make, made here without a screen. A run of the page is added so too.
EMSCRIPTEN_KEEPALIVE const char* brisalven_house_row_of_lines(const char* name, const char* entered,
                                                              bool breaks) {
    PendingBreak pendingBreak;
    LinesHost host(entered, breaks);
    ScreenConsole console(host, pendingBreak);
    rendered = houseRow(name, runWithWorksheet(console));
    return rendered.c_str();
}

// A room's name as a cell of the house's file.
EMSCRIPTEN_KEEPALIVE const char* brisalven_csv_field(const char* text) {
    rendered = csvField(text);
    return rendered.c_str();
}

// The rows of a file of rooms in the house's columns: its name's cell and each entry's cell,
// its columns known as the batch knows them (a file Brisalven wrote included, its house row
// left out); a column the file lacks is an empty cell. Empty where the header names no answers.
EMSCRIPTEN_KEEPALIVE const char* brisalven_house_rows(const char* text) {
    CsvReader reader{std::string_view(text)};
    CsvRecord record;
    rendered.clear();
    std::optional<Layout> layout;
    while (reader.next(record) == CsvReadStep::Record) {
        if (!layout) {
            layout = readLayout("", record, {}).layout;
            if (!layout) break;
            continue;
        }
        if (cellOf(record, layout->statusColumn) == "total") continue;
        std::array<std::string_view, EntryCount> cells{};
        for (std::size_t column = 0; column < record.cells.size(); ++column)
            if (column < layout->entryOf.size() && layout->entryOf[column] < EntryCount)
                cells[layout->entryOf[column]] = record.cells[column];
        appendCsvField(rendered, cellOf(record, layout->roomColumn));
        for (const std::string_view cell : cells) {
            rendered += ',';
            appendCsvField(rendered, cell);
        }
        rendered += "\r\n";
    }
    return rendered.c_str();
}

// The batch of rooms over the CSV text `csv` named `file`, as brisalven --rooms writes it: 0
// CSV, 1 JSON Lines, 2 the worksheets, 3 the report (of the day `date`, with result links to
// `linkBase` if not empty). Returns its status; the records and the problems wait in
// brisalven_rooms_output and brisalven_rooms_problems.
EMSCRIPTEN_KEEPALIVE int brisalven_rooms(const char* file, const char* csv, const char* date,
                                         const char* linkBase, int format) {
    roomsOutput.clear();
    roomsProblems.clear();
    constexpr OutputFormat formats[] = {OutputFormat::Csv, OutputFormat::Json,
                                        OutputFormat::Worksheet, OutputFormat::Html};
    const RoomsSink sink{[](void*, std::string_view text) {
                             roomsOutput += text;
                             return true;
                         },
                         [](void*, std::string_view message) {
                             roomsProblems += message;
                             roomsProblems += '\n';
                         },
                         nullptr};
    const std::string link = isLinkBase(linkBase) ? std::string(linkBase) : std::string();
    return runRoomsText(file, csv, formats[std::clamp(format, 0, 3)], sink, {},
                        {BRISALVEN_VERSION, date, link});
}

EMSCRIPTEN_KEEPALIVE const char* brisalven_rooms_output() {
    return roomsOutput.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* brisalven_rooms_problems() {
    return roomsProblems.c_str();
}

// The house's table from the last batch, which must have been written as CSV: a JSON array of
// its records after the header, each the array of its first cells (the room, the three results,
// the status and the message) as the CSV holds them.
EMSCRIPTEN_KEEPALIVE const char* brisalven_rooms_table() {
    constexpr std::size_t TableCells = 6;
    CsvReader reader{std::string_view(roomsOutput)};
    CsvRecord record;
    rendered = "[";
    bool header = true;
    while (reader.next(record) == CsvReadStep::Record) {
        if (header) {
            header = false;
            continue;
        }
        if (rendered.size() > 1) rendered += ',';
        rendered += '[';
        for (std::size_t at = 0; at < TableCells; ++at) {
            if (at > 0) rendered += ',';
            appendJsonText(rendered, at < record.cells.size() ? record.cells[at] : "");
        }
        rendered += ']';
    }
    rendered += ']';
    return rendered.c_str();
}
}

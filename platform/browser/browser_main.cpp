// The entry points of the page: one run at a time, and the events that reach it.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/pc_keys.h"
#include "console/screen_console.h"
#include "estimator/json_text.h"
#include "estimator/questionnaire.h"
#include "estimator/questions.h"
#include "estimator/text_formats.h"
#include "estimator/worksheet.h"
#include "platform/browser/browser_host.h"
#include "platform/browser/browser_keys.h"
#include "platform/common/cp437.h"
#include "platform/common/key_names.h"
#include "platform/rooms/csv_reader.h"
#include "platform/rooms/room_layout.h"
#include "platform/rooms/rooms_run.h"
#include "platform/text/text_host.h"

using namespace brisalven;

namespace {

BrowserHost* runningHost = nullptr;

// The worksheet of the run that ended last, and its rendering that the page asked for last.
std::optional<Worksheet> lastWorksheet;
std::string rendered;

// The lines the run that ended last took, the ones asked again included, and for a break the
// line as it was then: what the page's result link types again.
std::vector<std::string> enteredLines;
std::string lineAtBreak;
std::string enteredText;

// Where the page writes a key's name and the name of its place before brisalven_key.
constexpr int KeyNameSize = 64;
char keyNames[2][KeyNameSize];

// The bits of brisalven_key's modifiers.
enum ModifierBit { ShiftBit = 1, CtrlBit = 2, AltBit = 4, MetaBit = 8, AltGraphBit = 16 };

// Types a result link's lines (the glyphs, each line ended by a line feed), then at a break
// the line of the break and Ctrl+C; shows nothing, and its clock steps as the text host's.
class LinesHost final : public Host {
  public:
    LinesHost(std::string_view entered, bool breaks) : entered_(entered), breaks_(breaks) {}

    std::optional<Key> waitKey(const PendingBreak& pendingBreak, std::optional<HostTime>) override {
        if (pendingBreak.isPending()) return std::nullopt;
        if (at_ < entered_.size()) {
            std::size_t used = 0;
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(entered_.data()) + at_;
            const std::optional<Key> key =
                Utf8KeyDecoder::decode(bytes, entered_.size() - at_, true, used);
            at_ += std::max<std::size_t>(used, 1);
            if (key->scanCode == 0 && key->code == '\n') return characterKey(EnterCode);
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
        for (const char code : answer.typed) cell += cp437Utf8(static_cast<std::uint8_t>(code));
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

// One whole run; returns its end status. The page starts it again for another run.
EMSCRIPTEN_KEEPALIVE int brisalven_run() {
    lastWorksheet.reset();
    enteredLines.clear();
    lineAtBreak.clear();
    PendingBreak pendingBreak;
    BrowserHost host(pendingBreak);
    runningHost = &host;
    ScreenConsole console(host, pendingBreak, {.enteredLines = &enteredLines});
    lastWorksheet = runWithWorksheet(console);
    runningHost = nullptr;
    if (lastWorksheet->end.kind == EndKind::Break) lineAtBreak = console.lastEntry();
    return lastWorksheet->end.status;
}

// The worksheet of the run that ended last, as the native program writes it: 0 the text, 1
// JSON, 2 CSV (header and row); null while no run has ended.
EMSCRIPTEN_KEEPALIVE const char* brisalven_worksheet(int format) {
    if (!lastWorksheet) return nullptr;
    switch (format) {
        case 0:
            rendered = worksheetText(*lastWorksheet);
            break;
        case 1:
            rendered = worksheetJson(*lastWorksheet);
            break;
        default:
            rendered = worksheetCsvHeader() + worksheetCsvRow(*lastWorksheet);
            break;
    }
    return rendered.c_str();
}

// The lines of the run that ended last, in the glyphs the page types: each ended by a line feed
// (no glyph is a control character), then the line at a break, if any; null while no run has
// ended.
EMSCRIPTEN_KEEPALIVE const char* brisalven_entered() {
    if (!lastWorksheet) return nullptr;
    enteredText.clear();
    const auto appendGlyphs = [](std::string_view line) {
        for (const char code : line) enteredText += cp437Utf8(static_cast<std::uint8_t>(code));
    };
    for (const std::string& line : enteredLines) {
        appendGlyphs(line);
        enteredText += '\n';
    }
    appendGlyphs(lineAtBreak);
    return enteredText.c_str();
}

EMSCRIPTEN_KEEPALIVE char* brisalven_key_names() {
    return &keyNames[0][0];
}

// A key pressed; true when it is the program's (the page then keeps it from the browser).
EMSCRIPTEN_KEEPALIVE bool brisalven_key(int character, int modifiers) {
    keyNames[0][KeyNameSize - 1] = keyNames[1][KeyNameSize - 1] = '\0';
    const NamedKeyPress press{
        keyNames[0],
        static_cast<char32_t>(character),
        keyNames[1],
        {(modifiers & ShiftBit) != 0, (modifiers & CtrlBit) != 0, (modifiers & AltBit) != 0,
         (modifiers & MetaBit) != 0, (modifiers & AltGraphBit) != 0}};
    if (leftToTheBrowser(press)) return false;
    const KeyPressMeaning meaning = meaningOf(press);
    if (meaning.kind == KeyPressMeaning::Kind::NotOurs || runningHost == nullptr) return false;
    if (meaning.kind == KeyPressMeaning::Kind::Break) {
        runningHost->raiseBreak();
    } else {
        runningHost->type(meaning.key);
    }
    return true;
}

// A character typed through the page's text input (a phone's keyboard, composed characters).
EMSCRIPTEN_KEEPALIVE void brisalven_text(int character) {
    if (runningHost != nullptr)
        runningHost->type(pcKeyOfCharacter(static_cast<char32_t>(character)));
}

// The Break button.
EMSCRIPTEN_KEEPALIVE void brisalven_break() {
    if (runningHost != nullptr) runningHost->raiseBreak();
}

// The header of the house's file: the room's name, then every entry a run may ask.
EMSCRIPTEN_KEEPALIVE const char* brisalven_house_header() {
    rendered = houseHeader();
    return rendered.c_str();
}

// The row of the run that ended last in the house's file, named `name`; null before any end.
EMSCRIPTEN_KEEPALIVE const char* brisalven_house_row(const char* name) {
    if (!lastWorksheet) return nullptr;
    rendered = houseRow(name, *lastWorksheet);
    return rendered.c_str();
}

// The row of a room kept as a result link's lines (as brisalven_entered gives them): the run
// those lines make, made here without a screen.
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

// Random houses of rooms against piped runs: each room's record must be what the text host
// gives for the same answers typed one a line (the worksheet whole), and the house row the
// left-to-right binary32 sum of the rooms computed.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "console/screen_console.h"
#include "estimator/worksheet.h"
#include "number/exact_sum_oracle.h"
#include "platform/rooms/room_console.h"
#include "platform/text/text_host.h"
#include "rooms_support.h"

namespace brisalven {
namespace {

using testing::RoomsResult;
using testing::runRoomsOn;
using testing::TemporaryFile;

// Builds random rooms files together with a model of their cells, runs the batch on them and
// compares each room's record with one worked out another way. makeHouse writes the CSV and keeps
// each cell's text, kind and place; expectedRoom turns a row into typed lines, passes them through
// pipedRun and formats the record from the worksheet that comes back. The test sums the totals of
// the finished rooms with exactlyRoundedSum and checks the house row in JSON against it. One
// generator serves all the draws, so an added or moved draw changes the rooms after it.
enum class Kind { Zero, NonZero, Rejected };

// The kind is the generator's own claim about the text, not something parsed from it. expectedRoom
// relies on it to decide whether a menu is asked and where the typed lines end, so a new sample
// text must be listed under the right kind.
struct Cell {
    std::string text;
    // An absent column keeps this default, an empty text that counts as zero, the same as a blank
    // answer.
    Kind kind = Kind::Zero;
    bool tooLarge = false;  // rejected with "Overflow"
};

using Rng = std::mt19937;

// The list must not be empty, since size() - 1 would wrap round. The result refers into the list,
// so the list has to outlive its use; the callers pass static ones.
template <typename T>
const T& pick(Rng& rng, const std::vector<T>& items) {
    return items[std::uniform_int_distribution<std::size_t>(0, items.size() - 1)(rng)];
}

bool chance(Rng& rng, double p) {
    return std::uniform_real_distribution<double>(0, 1)(rng) < p;
}

// Both ends can be drawn, so between(rng, 0, 999) has 1000 outcomes.
int between(Rng& rng, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng);
}

// Every form of number entry, blanks and forms a dialogue would refuse included; control codes
// and characters beyond ASCII take the keyed way through the line editor.
// A wild cell may be too large for its gain, or one the entry refuses.
Cell answerCell(Rng& rng, bool wild) {
    // After any of these the menu that follows is not asked. 1E-40 belongs here because it is too
    // small for a single-precision number to hold in normal form, and it counts as zero.
    static const std::vector<std::string> zeros{"",    " ",   "0",     "-0",  "0.0",
                                                "&H0", "&O0", "1E-40", "0E5", " 0 "};
    // These count as non-zero, but "4\b5" holds a backspace, so controlIn fails its row before the
    // kind matters. The tab in "1\t2" is not treated as a control code.
    static const std::vector<std::string> forms{
        ".5",     "2.25", "-.75", "1.5E2", "12.5", "0.0001", "3e-3", "7D1",  "&H10",         "&O17",
        "&HFFFF", " 12 ", "+4",   "1 000", "12!",  "7#",     "1\t2", "4\b5", "5\xE2\x82\xAC"};
    // Each of these can be entered as a number; it is the arithmetic after it that may overflow.
    // That gives rooms that end in an error, and also room totals big enough to overflow the house
    // sum.
    static const std::vector<std::string> large{"1E37", "9E37", "1.7E38", "-1E38", "5E36", "3E35"};
    // Only 1E39 is marked tooLarge, which selects the Overflow wording in expectedRoom. "3\x07"
    // and "7\n" hold control codes and get that message instead. The literal before the 8 is split
    // because a hex escape would otherwise take in the digit.
    static const std::vector<Cell> rejected{{"12 ft", Kind::Rejected},
                                            {"1,5", Kind::Rejected},
                                            {"--3", Kind::Rejected},
                                            {"\xC2\xBD", Kind::Rejected},
                                            {"3\x07", Kind::Rejected},
                                            {"\xC2\xA0"
                                             "8",
                                             Kind::Rejected},
                                            {"7\n", Kind::Rejected},
                                            {"1E39", Kind::Rejected, true}};
    // The draw is in thousandths: 250 zeros, 300 positive and 100 negative whole numbers, 150 from
    // forms. A wild file gives the rest as 10 large, 187 eighths and 3 rejected; a tame one makes
    // all 200 eighths.
    const int kind = between(rng, 0, 999);
    if (kind < 250) return {pick(rng, zeros), Kind::Zero};
    if (kind < 550) return {std::to_string(between(rng, 1, 400)), Kind::NonZero};
    if (kind < 650) return {std::to_string(-between(rng, 1, 50)), Kind::NonZero};
    if (kind < 800) return {pick(rng, forms), Kind::NonZero};
    if (kind < 810 && wild) return {pick(rng, large), Kind::NonZero};
    if (kind < 997 || !wild) {
        // Eighths from 0.125 to 99.875 are exact in binary and need at most five significant
        // digits, so %g, which gives six, prints them without rounding.
        const int eighths = between(rng, 1, 799);
        char text[32];
        std::snprintf(text, sizeof text, "%g", eighths / 8.0);
        return {text, Kind::NonZero};
    }
    return pick(rng, rejected);
}

// The kind is NonZero even for "0" or an empty text, because expectedRoom asks of a menu cell only
// whether it is Rejected. Answers that select nothing come from the others list, in tame files
// too.
Cell menuCell(Rng& rng, int offered, bool wild) {
    static const std::vector<std::string> others{"0", "4", "1.5", "-1", "", "&H2", "2.0", " 3 "};
    if (wild && chance(rng, 0.003)) return {"x", Kind::Rejected};
    if (chance(rng, 0.7)) return {std::to_string(between(rng, 1, offered)), Kind::NonZero};
    return {pick(rng, others), Kind::NonZero};
}

// A cell as the file holds it: in quotes where it must be, and now and then where it need not.
std::string quoted(Rng& rng, const std::string& text) {
    // The random quotes are drawn only for a text that could stand bare; one with a comma, quote
    // or line end is quoted without a draw.
    if (text.find_first_of(",\"\r\n") == std::string::npos && !chance(rng, 0.1)) return text;
    std::string field = "\"";
    for (const char c : text) {
        // A quote inside the field is doubled, so the "blue" of a room name is written ""blue"".
        if (c == '"') field += '"';
        field += c;
    }
    return field + "\"";
}

// Lines and columns count from 1 as the messages show them, and a column is a character, not a
// byte. The zeros mean that no place was set.
struct Place {
    std::size_t line = 0;
    std::size_t column = 0;
};

// The three vectors are RoomEntryCount long whatever columns the file has. The line is where the
// row starts; a cell after a quoted line break has a later line in its own place.
struct RoomRow {
    std::string name;
    std::vector<Cell> cells;  // by entry; the text "" of kind Zero where the file has none
    std::vector<bool> present;
    std::vector<Place> places;  // by entry, where present
    std::size_t line = 0;
};

// The text goes to the batch and the rooms to expectedRoom. They are built in one pass and in the
// same order, so record i of the output belongs to rooms[i].
struct House {
    std::string csv;
    std::vector<RoomRow> rooms;
};

bool isChoiceEntry(std::size_t entry) {
    return RoomEntries[entry].menu;
}

// Meaningful for menu entries only. It bounds the valid choices menuCell draws, and the test's
// last loop wants each of those choices reached.
int menuOffered(std::size_t entry) {
    return RoomEntries[entry].column.starts_with("shading") ? 3 : 2;
}

// A file of `count` rooms: every column in the order asked, or a random choice of them in a
// random order.
House makeHouse(Rng& rng, std::size_t count, bool allColumns, bool wild) {
    // The braces make a list of one element, the marker for the name column, not a vector of
    // RoomEntryCount elements.
    std::vector<std::size_t> columns{RoomEntryCount};  // entries; RoomEntryCount for the name
    for (std::size_t entry = 0; entry < RoomEntryCount; ++entry)
        if (allColumns || chance(rng, 0.85)) columns.push_back(entry);
    if (!allColumns) {
        // The name column is still first here, so erasing the front drops exactly that one. Once
        // shuffled, the front could be any column.
        if (chance(rng, 0.2)) columns.erase(columns.begin());
        std::shuffle(columns.begin(), columns.end(), rng);
    }
    const std::string lineEnd = chance(rng, 0.5) ? "\r\n" : "\n";

    House house;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) house.csv += ',';
        house.csv += columns[i] == RoomEntryCount ? std::string("room")
                                                  : std::string(RoomEntries[columns[i]].column);
    }
    house.csv += lineEnd;
    static const std::vector<std::string> names{"Kitchen", "Den, north", "the \"blue\" room",
                                                "K\xC3\xBC"
                                                "che",
                                                ""};
    std::size_t line = 2;
    for (std::size_t n = 0; n < count; ++n) {
        RoomRow room;
        room.line = line;
        room.name = chance(rng, 0.5) ? "room " + std::to_string(n + 1) : pick(rng, names);
        // The name is drawn even when there is no room column and then cleared, because the record
        // can show only a name that the file holds.
        if (std::find(columns.begin(), columns.end(), RoomEntryCount) == columns.end())
            room.name.clear();
        room.cells.resize(RoomEntryCount);
        room.present.assign(RoomEntryCount, false);
        room.places.resize(RoomEntryCount);
        std::size_t column = 1;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i > 0) {
                house.csv += ',';
                ++column;
            }
            const std::size_t entry = columns[i];
            std::string text;
            if (entry == RoomEntryCount) {
                text = room.name;
            } else {
                room.cells[entry] = isChoiceEntry(entry) ? menuCell(rng, menuOffered(entry), wild)
                                                         : answerCell(rng, wild);
                room.present[entry] = true;
                // The place is taken before the field is counted, so it points at the field's
                // first character, which is the opening quote of a quoted cell.
                room.places[entry] = {line, column};
                text = room.cells[entry].text;
            }
            const std::string field = quoted(rng, text);
            // The written form is counted, quotes included. "Den, north" takes 12 columns with its
            // quotes, so as the first field it puts the next one at column 14. A line break inside
            // a cell moves to the next line and back to column 1.
            for (const char c : field) {
                if (c == '\n') {
                    ++line;
                    // UTF-8 continuation bytes have 10 as their top bits and are skipped. The ü in
                    // a room name is two bytes but moves the column by one.
                    column = 1;
                } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
                    ++column;
                }
            }
            house.csv += field;
        }
        house.csv += lineEnd;
        ++line;
        house.rooms.push_back(room);
    }
    return house;
}

// The piped run of the lines, as `brisalven --output=json < answers` makes it.
Worksheet pipedRun(const std::vector<std::string>& lines) {
    std::string input;
    // Each answer ends in a line feed, an empty one too, so a blank cell still takes up one
    // question.
    for (const std::string& line : lines) input += line + "\n";
    TemporaryFile answers(input);
    // The stream is opened for its descriptor, which the host is given.
    std::FILE* in = std::fopen(answers.path.c_str(), "rb");
    std::FILE* transcript = std::fopen("/dev/null", "w");
    TextHost host(::fileno(in), transcript);
    PendingBreak pendingBreak;
    ScreenConsole console(host, pendingBreak);
    Worksheet worksheet = runWithWorksheet(console);
    // Both streams close only after runWithWorksheet has returned, as the host works on them until
    // then.
    std::fclose(transcript);
    std::fclose(in);
    return worksheet;
}

// Only the quote and the backslash are escaped. That is enough for the names drawn here, which
// hold no control codes, and for cells in messages, which have been through shown first.
std::string jsonText(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Works byte by byte, so a euro sign comes out as \xE2\x82\xAC. The backslash is escaped as well,
// as \x5C, so a typed backslash can't be mistaken for the start of an escape. jsonText later
// doubles the backslashes.
std::string shown(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (code >= 0x20 && code <= 0x7E && c != '\\') {
            out += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", code);
            out += hex;
        }
    }
    return out + "\"";
}

std::string placed(const std::string& file, Place place) {
    return file + ":" + std::to_string(place.line) + ":" + std::to_string(place.column) + ": ";
}

// The notes of menus asked whose answer selected no factor, in the order asked, each with the
// cell as the file holds it.
std::string choiceNotes(const Worksheet& w, const RoomRow& room) {
    std::string notes;
    auto note = [&](std::string_view key, std::string_view name, std::string_view row,
                    std::string_view item) {
        const std::string column = std::string(key) + "." + std::string(name);
        std::string cell;
        // The cell is looked up by its full column name, such as shadingChoice.E, and shown as the
        // file has it rather than as the number it was read as.
        for (std::size_t entry = 0; entry < RoomEntryCount; ++entry)
            if (RoomEntries[entry].column == column) cell = room.cells[entry].text;
        if (!notes.empty()) notes += "; ";
        notes += column + " " + shown(cell) + " selects no " + std::string(row) + " row; that " +
                 std::string(item) + " adds 0";
    };
    // A non-zero area means that the menu was asked, and a zero factor after it means that no row
    // was chosen. Windows come before walls, and that order is part of the expected text.
    for (std::size_t o = 0; o < ShadedOrientationCount; ++o)
        if (!isZero(w.estimate.sunArea[o]) && isZero(w.estimate.sunFactor[o]))
            note("shadingChoice", OrientationNames[o], "shading", "window");
    for (std::size_t e = 0; e < WallExposureCount; ++e)
        if (!isZero(w.estimate.wallLength[e]) && isZero(w.estimate.wallFactor[e]))
            note("constructionChoice", WallExposureNames[e], "construction", "wall");
    return notes;
}

// The first control code (C0 but a tab, DEL, C1 in UTF-8) in a cell, as \xHH.
std::optional<std::string> controlIn(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto code = static_cast<unsigned char>(text[i]);
        // 0x100 is above any byte, so it stands for no control code found at this position.
        unsigned control = 0x100;
        if ((code < 0x20 && code != '\t') || code == 0x7F) control = code;
        // C2 80 to C2 9F encode the C1 codes, and the second byte equals the code itself: C2 85 is
        // given as \x85. C2 A0, the no-break space, lies just outside the range.
        if (code == 0xC2 && i + 1 < text.size() &&
            static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) < 0xA0)
            control = static_cast<unsigned char>(text[i + 1]);
        if (control == 0x100) continue;
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", control);
        return std::string(hex);
    }
    return std::nullopt;
}

// The CSV row of the worksheet less the numbers that the leading columns hold.
std::string withoutRepeatedNumbers(const std::string& row) {
    // Cuts at bare commas, so the first WorksheetFieldCount fields must hold no comma and each
    // must have one after it. What follows them is copied whole, quoted fields included.
    std::string out;
    std::size_t at = 0;
    for (std::size_t field = 0; field < WorksheetFieldCount; ++field) {
        const std::size_t comma = row.find(',', at);
        const std::string_view key = WorksheetKeys[field];
        // expectedRoom writes these three numbers ahead of the status, and a record holds them
        // only once.
        if (key != "totalBtuPerHour" && key != "tonnage" && key != "kilowatts")
            out += row.substr(at, comma + 1 - at);
        at = comma + 1;
    }
    return out + row.substr(at);
}

// Takes binary32 apart and puts back the leading mantissa bit that the format leaves out, so the
// value must be zero or a normal finite number. For 1.0f the exponent field is 127, which gives
// mantissa 0x800000 and exponent 1, that is 0.5 times 2.
Single singleOf(float value) {
    if (value == 0.0f) return Single{};
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const int field = static_cast<int>(bits >> 23 & 0xFF);
    return Single::fromParts((bits >> 31) != 0, (bits & 0x7FFFFF) | 0x800000, field - 126);
}

// The two records include their line ends. The total counts only when done is true; the test
// leaves it out of the house sum otherwise.
struct Expected {
    std::string json, csv;
    bool done = false;
    Single total;
};

// What the random rooms reached: each menu's choices typed where it was asked, and menu cells
// that no menu asked for.
struct Reached {
    // Indexed by entry and then by the choice itself, 1 to 3, so slot 0 stays unused. One object
    // serves all the files, as a single file need not reach every choice.
    std::vector<std::vector<bool>> choices =
        std::vector<std::vector<bool>>(RoomEntryCount, std::vector<bool>(4));
    std::size_t unaskedMenuCells = 0;
};

Expected expectedRoom(const RoomRow& room, const std::string& file, Reached& reached) {
    // The lines a person would type: each question's cell, and its menu's after a non-zero
    // area or length; a cell the entry refuses ends the lines.
    std::vector<std::string> lines;
    std::optional<std::size_t> refused;
    // A cell holding a control code fails the row before any is typed: the first in the file.
    std::optional<std::size_t> control;
    // The columns may be shuffled, so the first control code is found by place in the file and not
    // by entry order. A pair compares the line before the column. Menu cells count here even if
    // their menu would not be asked.
    for (std::size_t entry = 0; entry < RoomEntryCount; ++entry)
        if (room.present[entry] && controlIn(room.cells[entry].text) &&
            (!control || std::pair(room.places[entry].line, room.places[entry].column) <
                             std::pair(room.places[*control].line, room.places[*control].column)))
            control = entry;
    // With a control code the loop does not run at all, so no lines are typed and the worksheet is
    // that of a run without input.
    for (std::size_t entry = 0; entry < RoomEntryCount && !refused && !control; ++entry) {
        // A menu's question is the entry just before it. This test comes before the one for
        // rejected cells, so an "x" under a zero area is passed over and does not fail the room.
        if (isChoiceEntry(entry) && room.cells[entry - 1].kind != Kind::NonZero) {
            if (room.present[entry] && !room.cells[entry].text.empty()) ++reached.unaskedMenuCells;
            continue;
        }
        // Only a bare digit counts as reached; "&H2" or " 3 " does not.
        if (isChoiceEntry(entry) && room.cells[entry].text.size() == 1 &&
            room.cells[entry].text[0] >= '1' && room.cells[entry].text[0] <= '3')
            reached.choices[entry][static_cast<std::size_t>(room.cells[entry].text[0] - '0')] =
                true;
        if (room.cells[entry].kind == Kind::Rejected) {
            refused = entry;
        } else {
            lines.push_back(room.cells[entry].text);
        }
    }
    Worksheet w = pipedRun(lines);
    std::string message;
    // The control code is tested first because its empty input also ends the run in a Break, and
    // then there is no refused cell to read.
    if (control) {
        const Cell& cell = room.cells[*control];
        message = placed(file, room.places[*control]) + std::string(RoomEntries[*control].column) +
                  ": " + shown(cell.text) + " holds a control code (" + *controlIn(cell.text) + ")";
    } else if (w.end.kind == EndKind::Break) {  // the lines ran out at the refused cell
        const Cell& cell = room.cells[*refused];
        message = placed(file, room.places[*refused]) + std::string(RoomEntries[*refused].column) +
                  ": " + shown(cell.text) +
                  (cell.tooLarge ? " is too large for a number (Overflow)" : " is not one number");
    } else if (w.end.kind == EndKind::Error) {
        // The message starts with the row's place. It is moved to a cell when the file has the
        // column whose question has the step the error came from; if not, the row's place stays.
        message = file + ":" + std::to_string(room.line) + ": ";
        for (std::size_t entry = 0; entry < RoomEntryCount; ++entry)
            if (!isChoiceEntry(entry) && room.present[entry] &&
                Questions[RoomEntries[entry].question].step == w.end.errorStep)
                message = placed(file, room.places[entry]) +
                          std::string(RoomEntries[entry].column) + ": ";
        message += w.end.message;
    } else {
        // A menu answer that selects no row leaves the room done, with notes for its message. With
        // no notes the message is empty, which JSON writes as null.
        message = choiceNotes(w, room);
    }
    Expected expected;
    expected.done = w.end.kind == EndKind::Done;
    expected.total = w.estimate.totalBtuPerHour;
    expected.json = "{\"room\":" + jsonText(room.name) + ",\"line\":" + std::to_string(room.line) +
                    ",\"status\":\"" + (expected.done ? "done" : "error") + "\",\"message\":" +
                    (message.empty() ? std::string("null") : jsonText(message)) +
                    ",\"worksheet\":" + worksheetJson(w, JsonLayout::OneLine) + "}\n";
    // A failed room leaves total, tonnage and kilowatts blank, but its worksheet columns still
    // follow.
    expected.csv =
        csvField(room.name) + "," +
        (expected.done ? machineNumber(w.estimate.totalBtuPerHour) + "," +
                             machineNumber(w.tonnage) + "," + machineNumber(w.kilowatts) + ",done,"
                       : std::string(",,,error,")) +
        csvField(message) + "," + withoutRepeatedNumbers(worksheetCsvRow(w));
    return expected;
}

// Each line keeps its line feed, so records can be compared to the last byte. The text must end in
// a line feed, since every step relies on finding one.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at + 1));
        at = end + 1;
    }
    return lines;
}

TEST(RoomsDifferential, EachRoomIsItsPipedRunAndTheHouseTheirSum) {
    // The fixed seed gives the same rooms on every run with the same library, so a failure can be
    // repeated.
    Rng rng(20261225);
    std::size_t rooms = 0, failed = 0, typed = 0, overflowed = 0, notes = 0;
    std::size_t houseSums = 0, houseOverflows = 0;
    Reached reached;
    for (int fileNumber = 0; fileNumber < 6; ++fileNumber) {
        // File 0 has all the columns in the order asked and no wild cells; files 1, 3 and 5 are
        // wild.
        const House house = makeHouse(rng, 500, fileNumber == 0, fileNumber % 2 == 1);
        TemporaryFile file(house.csv);
        const RoomsResult json = runRoomsOn(file.path, OutputFormat::Json);
        const RoomsResult csv = runRoomsOn(file.path, OutputFormat::Csv);

        const std::vector<std::string> jsonLines = linesOf(json.output);
        std::vector<std::string> csvLines;  // by record: a quoted line end stays in its row
        for (const std::string& line : linesOf(csv.output)) {
            // Output records end in CRLF whichever line end the input used, so a piece without one
            // belongs to the record before it.
            if (!csvLines.empty() && !csvLines.back().ends_with("\r\n")) {
                csvLines.back() += line;
            } else {
                csvLines.push_back(line);
            }
        }
        // JSON has one record a room and the house; CSV has a header as well, hence the 2 here and
        // the i + 1 below. These are assertions because the loop indexes by these counts.
        ASSERT_EQ(jsonLines.size(), house.rooms.size() + 1);
        ASSERT_EQ(csvLines.size(), house.rooms.size() + 2);

        std::vector<Single> totals;
        std::size_t done = 0;
        std::string houseMessage;
        bool anyFailed = false;
        for (std::size_t i = 0; i < house.rooms.size(); ++i) {
            const RoomRow& room = house.rooms[i];
            const Expected expected = expectedRoom(room, file.path, reached);
            ASSERT_EQ(jsonLines[i], expected.json)
                << "file " << fileNumber << ", line " << room.line;
            ASSERT_EQ(csvLines[i + 1], expected.csv)
                << "file " << fileNumber << ", line " << room.line;
            ++rooms;
            // Despite its name, typed counts the cells that typesAsItStands turns down, not all
            // cells typed.
            for (std::size_t entry = 0; entry < RoomEntryCount; ++entry)
                typed += !typesAsItStands(room.cells[entry].text) ? 1 : 0;
            if (expected.json.find("Overflow at address") != std::string::npos) ++overflowed;
            if (expected.json.find(" row; that ") != std::string::npos) ++notes;
            if (!expected.done) {
                anyFailed = true;
                ++failed;
                continue;
            }
            ++done;
            totals.push_back(expected.total);
        }
        // The exact sum, rounded once.
        const std::optional<Single> sum = testing::exactlyRoundedSum(totals);
        // An empty result means that the sum is out of range. The house row then has a message and
        // leaves out its three numbers.
        const bool sumOverflowed = !sum;
        if (sumOverflowed)
            houseMessage =
                "Overflow in the total of the " + std::to_string(done) + " rooms computed";
        std::string houseJson =
            "{\"room\":null,\"line\":null,\"status\":\"total\",\"message\":" +
            (houseMessage.empty() ? std::string("null") : jsonText(houseMessage)) +
            ",\"rooms\":" + std::to_string(done) +
            ",\"failedRooms\":" + std::to_string(house.rooms.size() - done);
        ++(sumOverflowed ? houseOverflows : houseSums);
        if (!sumOverflowed) {
            // Tonnage and kilowatts come from the rounded house total by a binary32 division, not
            // from adding up the rooms' own figures. A total of 450 gives 450 / 12000 = 0.0375.
            const float value = static_cast<float>(sum->toDouble());
            houseJson += ",\"totalBtuPerHour\":" + machineNumber(*sum) +
                         ",\"tonnage\":" + machineNumber(singleOf(value / 12000.0f)) +
                         ",\"kilowatts\":" + machineNumber(singleOf(value / 3410.0f));
        }
        EXPECT_EQ(jsonLines.back(), houseJson + "}\n");
        // Only failed rooms change the status; an overflow in the house total alone does not.
        EXPECT_EQ(json.status, anyFailed ? RoomsSomeFailedStatus : RoomsAllDoneStatus);
        EXPECT_EQ(csv.status, json.status);
    }
    // The random houses did reach what they are for.
    EXPECT_GT(failed, 0u);
    // These guard the generator: if changed weights stopped producing a case, the comparisons
    // above would still pass without ever testing it.
    EXPECT_GT(houseSums, 0u);
    EXPECT_GT(houseOverflows, 0u);
    EXPECT_GT(typed, 0u);
    EXPECT_GT(overflowed, 0u);
    EXPECT_GT(notes, 0u);
    EXPECT_GT(reached.unaskedMenuCells, 0u);
    for (std::size_t entry = 0; entry < RoomEntryCount; ++entry) {
        if (!isChoiceEntry(entry)) continue;
        for (int choice = 1; choice <= menuOffered(entry); ++choice)
            EXPECT_TRUE(reached.choices[entry][static_cast<std::size_t>(choice)])
                << RoomEntries[entry].column << " " << choice;
    }
    EXPECT_EQ(rooms, 3000u);
}

}  // namespace
}  // namespace brisalven

/*
 * Compares two files of rooms and writes what differs as a table, CSV or JSON. compareRooms reads
 * each file through readRooms into a list of ComparedRoom, hands both lists to compareHouses, and
 * passes the resulting Comparison to one of three renderers, whose text it writes and flushes.
 * compareHouses pairs the rooms by name and occurrence, then adds the differences between the two
 * house totals. No state is kept between calls: the Comparison alone carries the result, and
 * whether it is empty decides the returned status.
 */
#include "platform/rooms/rooms_compare.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <map>
#include <utility>

#include "console/host.h"
#include "estimator/questions.h"
#include "estimator/text_formats.h"
#include "estimator/visible_text.h"
#include "number/exact_sum.h"
#include "platform/common/write_all.h"
#include "platform/rooms/rooms_run.h"

namespace brisalven {

namespace {

// "Overflow": a change or a house's total that does not fit a Single.
std::string_view overflowText() {
    return errorMessage(static_cast<std::uint8_t>(ErrorCode::Overflow));
}

// Whether a worksheet key is an answer: a question's key or its menu's choice key.
bool isAnswer(std::string_view key) {
    // A question may have an empty choice key. The test for that keeps such a question from
    // claiming an empty worksheet key as its own.
    for (const Question& question : Questions)
        if (question.key == key || (!question.choiceKey.empty() && question.choiceKey == key))
            return true;
    return false;
}

// The factors follow from the answers, which are shown; every other number is a gain, a total,
// the tonnage or the kilowatts.
bool isFactor(std::string_view key) {
    return key.starts_with("sunFactor.") || key.starts_with("wallFactor.");
}

// The change is B less A, so a gain that goes from 1200 to 1000 shows -200. The Difference is
// already complete, with no change, when subtract runs; if that throws, both numbers are still
// reported and the renderers put overflowText() in the change's place.
Difference valueDifference(std::string_view item, Single a, Single b) {
    Difference difference{item, DifferenceKind::Value, a, b, std::nullopt, {}, {}};
    try {
        difference.change = subtract(b, a);
    } catch (const RunTimeError&) {
        // Only an Overflow can come of it: the change is told as having none.
    }
    return difference;
}

// The status comes first, then the answers, then the computed numbers, the last two in the order
// of WorksheetKeys. An empty result means that the rooms count as the same. Line numbers play no
// part in that, and neither does a factor that differs on its own.
std::vector<Difference> roomDifferences(const ComparedRoom& a, const ComparedRoom& b) {
    std::vector<Difference> differences;
    if (a.done != b.done) {
        differences.push_back({"status",
                               DifferenceKind::Text,
                               {},
                               {},
                               std::nullopt,
                               a.done ? "done" : "error",
                               b.done ? "done" : "error"});
    }
    const std::array<Single, WorksheetFieldCount> va = worksheetValues(a.worksheet);
    const std::array<Single, WorksheetFieldCount> vb = worksheetValues(b.worksheet);
    // Two passes over the same keys put the answers ahead of the numbers that follow from them.
    // Difference::item is only a view, so it must refer to text that outlives the Comparison, as
    // the keys and the literals here do.
    for (std::size_t i = 0; i < WorksheetFieldCount; ++i) {
        if (va[i] != vb[i] && isAnswer(WorksheetKeys[i]))
            differences.push_back(
                {WorksheetKeys[i], DifferenceKind::Answer, va[i], vb[i], std::nullopt, {}, {}});
    }
    for (std::size_t i = 0; i < WorksheetFieldCount; ++i) {
        const std::string_view key = WorksheetKeys[i];
        if (va[i] != vb[i] && !isAnswer(key) && !isFactor(key))
            differences.push_back(valueDifference(key, va[i], vb[i]));
    }
    return differences;
}

// The house as --rooms has it: the exact sum of the computed rooms' totals, rounded once, and
// its tonnage and kilowatts; none when the sum overflows.
std::optional<Worksheet> houseOf(const std::vector<ComparedRoom>& rooms) {
    // Adding Singles one by one would round at each step, and the total could then change with the
    // order of the rooms. Rooms that are not done are left out, so a room that fails in one file
    // only can change the house too.
    ExactSum sum;
    for (const ComparedRoom& room : rooms)
        if (room.done) addExactly(sum, room.worksheet.estimate.totalBtuPerHour);
    RunRecord record;
    try {
        record.estimate.totalBtuPerHour = roundedSum(sum);
    } catch (const RunTimeError&) {
        return std::nullopt;
    }
    return makeWorksheet(std::move(record));
}

// With both totals present, the total, tonnage and kilowatts are compared one by one. When one
// house overflows, a single text row sets the other's number against the overflow message, and
// tonnage and kilowatts are left out. When both overflow, the houses count as the same.
std::vector<Difference> houseDifferences(const std::vector<ComparedRoom>& a,
                                         const std::vector<ComparedRoom>& b) {
    const std::optional<Worksheet> ha = houseOf(a);
    const std::optional<Worksheet> hb = houseOf(b);
    std::vector<Difference> differences;
    if (!ha || !hb) {
        if (ha || hb) {
            const auto text = [](const std::optional<Worksheet>& house) {
                return house ? machineNumber(house->estimate.totalBtuPerHour)
                             : std::string(overflowText());
            };
            differences.push_back({"totalBtuPerHour",
                                   DifferenceKind::Text,
                                   {},
                                   {},
                                   std::nullopt,
                                   text(ha),
                                   text(hb)});
        }
        return differences;
    }
    const std::array<std::pair<std::string_view, Single Worksheet::*>, 2> results{
        {{"tonnage", &Worksheet::tonnage}, {"kilowatts", &Worksheet::kilowatts}}};
    if (ha->estimate.totalBtuPerHour != hb->estimate.totalBtuPerHour)
        differences.push_back(valueDifference("totalBtuPerHour", ha->estimate.totalBtuPerHour,
                                              hb->estimate.totalBtuPerHour));
    for (const auto& [key, field] : results)
        if ((*ha).*field != (*hb).*field)
            differences.push_back(valueDifference(key, (*ha).*field, (*hb).*field));
    return differences;
}

// A room's place among the rooms of its name ("" for the unnamed): the n-th of that name.
using RoomKey = std::pair<std::string, std::size_t>;

// The count of a name starts at 0, and the increment hands back its value before this room. Hall,
// Den, Hall therefore give (Hall, 0), (Den, 0), (Hall, 1). No two rooms of one list share a key,
// which compareHouses relies on.
std::vector<RoomKey> keysOf(const std::vector<ComparedRoom>& rooms) {
    std::map<std::string, std::size_t> seen;
    std::vector<RoomKey> keys;
    keys.reserve(rooms.size());
    for (const ComparedRoom& room : rooms) keys.emplace_back(room.name, seen[room.name]++);
    return keys;
}

std::string_view changeName(RoomChange change) {
    switch (change) {
        case RoomChange::Changed:
            return "changed";
        case RoomChange::Added:
            return "added";
        case RoomChange::Removed:
            return "removed";
    }
    return "changed";
}

constexpr std::size_t TextWidth = 80;
// Two blanks, 31 places for the item and three numbers of 15 make 33 + 45 = 78 columns, inside the
// rule of 79 dashes. A wider column has to be taken from another one.
constexpr std::size_t ItemEnd = 33;  // the item from column 2; then A, B and B - A
constexpr std::size_t NumberWidth = 15;

// Text of 15 characters or more is not cut: it is appended whole, with no blank before it, and
// pushes the rest of the row to the right.
void appendRight(std::string& line, std::string_view text) {
    if (text.size() < NumberWidth) line.append(NumberWidth - text.size(), ' ');
    line += text;
}

void appendTableRow(std::string& out, const Difference& d) {
    std::string line = "  ";
    line += d.item;
    // Pads a short item and cuts one longer than 31 characters, so that the numbers start at the
    // same column in each row.
    line.resize(ItemEnd, ' ');
    switch (d.kind) {
        case DifferenceKind::Answer:
            appendRight(line, printedNumber(d.a));
            appendRight(line, printedNumber(d.b));
            break;
        case DifferenceKind::Value:
            appendRight(line, printedNumber(d.a));
            appendRight(line, printedNumber(d.b));
            appendRight(line, d.change ? printedNumber(*d.change) : std::string(overflowText()));
            break;
        case DifferenceKind::Text:
            appendRight(line, d.aText);
            appendRight(line, d.bText);
            break;
    }
    out += line;
    out += '\n';
}

std::string linesText(const RoomDifferences& room) {
    std::string text;
    if (room.aLine) text += "A line " + decimalText(static_cast<int>(*room.aLine));
    if (room.aLine && room.bLine) text += ", ";
    if (room.bLine) text += "B line " + decimalText(static_cast<int>(*room.bLine));
    return text;
}

// Writes the last four fields and ends the row; the first four, with the comma behind them, come
// from the caller. Each kind has to put two commas after its a, or the row no longer fits the
// header. Answers and texts leave the change empty.
void appendCsvDifference(std::string& out, const Difference& d) {
    appendCsvField(out, d.item);
    out += ',';
    switch (d.kind) {
        case DifferenceKind::Answer:
            out += machineNumber(d.a) + "," + machineNumber(d.b) + ",";
            break;
        case DifferenceKind::Value:
            out += machineNumber(d.a) + "," + machineNumber(d.b) + ",";
            out += d.change ? machineNumber(*d.change) : std::string(overflowText());
            break;
        case DifferenceKind::Text:
            out += d.aText + "," + d.bText + ",";
            break;
    }
    out += "\r\n";
}

// The members depend on the kind: an answer has two numbers and no "change", a value has two
// numbers and a "change", and a text has two strings. A reader must expect "change" to be a string
// when it overflowed.
void writeJsonDifferences(JsonWriter& json, const std::vector<Difference>& differences) {
    json.open('[');
    for (const Difference& d : differences) {
        json.item();
        json.open('{');
        json.key("item");
        json.text(d.item);
        if (d.kind == DifferenceKind::Text) {
            json.key("a");
            json.text(d.aText);
            json.key("b");
            json.text(d.bText);
        } else {
            json.key("a");
            json.number(d.a);
            json.key("b");
            json.number(d.b);
        }
        if (d.kind == DifferenceKind::Value) {
            // An overflowing change as the program names it.
            json.key("change");
            if (d.change) {
                json.number(*d.change);
            } else {
                json.text(overflowText());
            }
        }
        json.close('}');
    }
    json.close(']');
}

void jsonLine(JsonWriter& json, std::optional<std::size_t> line) {
    if (line) {
        json.raw(decimalText(static_cast<int>(*line)));
    } else {
        json.raw("null");
    }
}

}  // namespace

Comparison compareHouses(const std::vector<ComparedRoom>& a, const std::vector<ComparedRoom>& b) {
    Comparison comparison;
    const std::vector<RoomKey> keysA = keysOf(a);
    const std::vector<RoomKey> keysB = keysOf(b);
    // The keys of B are unique, so emplace drops none of them. Looking rooms up by key and not by
    // position means that moving a room within its file is no difference, unless it changes places
    // with another of the same name.
    std::map<RoomKey, std::size_t> inB;
    for (std::size_t i = 0; i < b.size(); ++i) inB.emplace(keysB[i], i);
    std::vector<bool> matched(b.size(), false);
    // With two rooms called Hall in A and one in B, (Hall, 0) is compared with B's room, while
    // (Hall, 1) finds nothing and is reported as removed. The flags in matched leave the rest of B
    // for the next loop to report as added.
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto found = inB.find(keysA[i]);
        if (found == inB.end()) {
            comparison.rooms.push_back({a[i].name, RoomChange::Removed, a[i].line, {}, {}});
            continue;
        }
        const ComparedRoom& other = b[found->second];
        matched[found->second] = true;
        std::vector<Difference> differences = roomDifferences(a[i], other);
        if (!differences.empty())
            comparison.rooms.push_back(
                {a[i].name, RoomChange::Changed, a[i].line, other.line, std::move(differences)});
    }
    for (std::size_t i = 0; i < b.size(); ++i)
        if (!matched[i])
            comparison.rooms.push_back({b[i].name, RoomChange::Added, {}, b[i].line, {}});
    comparison.house = houseDifferences(a, b);
    return comparison;
}

std::string comparisonTable(const Comparison& comparison, std::string_view a, std::string_view b) {
    std::string out;
    // Equal houses give no text, not even a heading, whereas the CSV still has its header and the
    // JSON its whole document.
    if (!comparison.differs()) return out;
    appendWrappedLines(out, "A: ", visibleText(a));
    appendWrappedLines(out, "B: ", visibleText(b));
    out += "Numbers as the program prints them; B - A in its own arithmetic.\n\n";
    std::string heading = "ITEM";
    heading.resize(ItemEnd, ' ');
    appendRight(heading, "A");
    appendRight(heading, "B");
    appendRight(heading, "B - A");
    out += heading + "\n";
    const std::string rule(TextWidth - 1, '-');
    out += rule + "\n";
    // Indexed by RoomChange's values: Changed is 0, Added 1, Removed 2. The order of the
    // enumerators, the size here and the words of the closing line must change together.
    std::array<std::size_t, 3> counts{};
    for (const RoomDifferences& room : comparison.rooms) {
        ++counts[static_cast<std::size_t>(room.change)];
        std::string name = room.name.empty() ? std::string("(no name)") : visibleText(room.name);
        name += " (" + linesText(room) + ")";
        if (room.change != RoomChange::Changed) name += ": " + std::string(changeName(room.change));
        appendWrappedLines(out, "ROOM ", name);
        for (const Difference& d : room.differences) appendTableRow(out, d);
    }
    if (!comparison.house.empty()) {
        out += "HOUSE\n";
        for (const Difference& d : comparison.house) appendTableRow(out, d);
    }
    out += rule + "\n";
    out += "Rooms: " + decimalText(static_cast<int>(counts[0])) + " changed, " +
           decimalText(static_cast<int>(counts[1])) + " added, " +
           decimalText(static_cast<int>(counts[2])) + " removed\n";
    return out;
}

std::string comparisonCsv(const Comparison& comparison) {
    std::string out = "room,status,aLine,bLine,item,a,b,change\r\n";
    const auto lead = [&](std::string_view name, std::string_view status,
                          std::optional<std::size_t> aLine, std::optional<std::size_t> bLine) {
        appendCsvField(out, name);
        out += ',';
        out += status;
        out += ',';
        if (aLine) out += decimalText(static_cast<int>(*aLine));
        out += ',';
        if (bLine) out += decimalText(static_cast<int>(*bLine));
        out += ',';
    };
    for (const RoomDifferences& room : comparison.rooms) {
        if (room.change != RoomChange::Changed) {
            lead(room.name, changeName(room.change), room.aLine, room.bLine);
            // lead has ended with a comma, its fourth, so three more give 7 commas for the
            // header's 8 columns, the last four of them empty.
            out += ",,,\r\n";
            continue;
        }
        for (const Difference& d : room.differences) {
            lead(room.name, "changed", room.aLine, room.bLine);
            appendCsvDifference(out, d);
        }
    }
    for (const Difference& d : comparison.house) {
        // An unnamed room has an empty name too, so the status "house" is what tells these rows
        // from a room's.
        lead("", "house", std::nullopt, std::nullopt);
        appendCsvDifference(out, d);
    }
    return out;
}

std::string comparisonJson(const Comparison& comparison, std::string_view a, std::string_view b) {
    JsonWriter json;
    json.open('{');
    json.key("a");
    json.text(a);
    json.key("b");
    json.text(b);
    json.key("differs");
    json.raw(comparison.differs() ? "true" : "false");
    json.key("rooms");
    json.open('[');
    for (const RoomDifferences& room : comparison.rooms) {
        json.item();
        json.open('{');
        json.key("room");
        json.text(room.name);
        json.key("status");
        json.text(changeName(room.change));
        json.key("aLine");
        jsonLine(json, room.aLine);
        json.key("bLine");
        jsonLine(json, room.bLine);
        json.key("differences");
        writeJsonDifferences(json, room.differences);
        json.close('}');
    }
    json.close(']');
    json.key("house");
    writeJsonDifferences(json, comparison.house);
    json.close('}');
    json.out += '\n';
    return json.out;
}

int compareRooms(std::string_view a, std::string_view b, CompareFormat format, std::FILE* output,
                 std::string_view encoding) {
    std::array<std::vector<ComparedRoom>, 2> houses;
    const std::array<std::string_view, 2> paths{a, b};
    for (std::size_t i = 0; i < 2; ++i) {
        std::vector<ComparedRoom>& rooms = houses[i];
        // The callback keeps copies, since the comparison starts only after both files have been
        // read. The reference into houses stays valid because the array does not grow.
        const int status = readRooms(
            paths[i],
            [&rooms](const RoomRead& room) {
                rooms.push_back({std::string(room.name), room.line, room.done, room.worksheet});
            },
            encoding);
        // Only this status ends the comparison, and for the first file it does so before the
        // second is read. A room that failed does not: it is in the list with done false and is
        // compared as such.
        if (status == RoomsFileErrorStatus) return CompareTroubleStatus;
    }
    const Comparison comparison = compareHouses(houses[0], houses[1]);
    std::string text;
    switch (format) {
        case CompareFormat::Table:
            text = comparisonTable(comparison, a, b);
            break;
        case CompareFormat::Csv:
            text = comparisonCsv(comparison);
            break;
        case CompareFormat::Json:
            text = comparisonJson(comparison, a, b);
            break;
    }
    writeToStream(output, text.data(), text.size());
    // The stream may still hold text in its buffer, so a full disk can show itself only here.
    // Without this check a cut-off rendering would be returned as a good comparison.
    if (std::fflush(output) == EOF) throw OutputFailed{errno};
    return comparison.differs() ? CompareDiffersStatus : CompareSameStatus;
}

}  // namespace brisalven

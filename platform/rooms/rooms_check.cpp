/*
 * Compares the values a file holds for a room or for the house with those computed, and puts the
 * differences into words. roomDifferences and houseDifferences walk the layout's columns, pick the
 * held ones and give their numbers to compareNumber, which lets holdsNumber decide whether a cell
 * and a value agree. An empty list means that no compared value differed. differenceText tells one
 * difference with both values, differencesNote only the keys of them all.
 */
#include "platform/rooms/rooms_check.h"

#include <algorithm>

#include "number/parse_number.h"
#include "platform/rooms/room_cells.h"
#include "runtime/run_time_error.h"

namespace brisalven {

namespace {

// Whether `held` reads as `value` in the program's digits: the whole cell one number, which
// the program writes as it writes the value.
bool holdsNumber(std::string_view held, Single value) {
    // Equality is judged on the digits the program writes, not on the bits of the Single, so a
    // cell of 360.0 agrees with 360 when both are written alike.
    const std::string digits = machineNumber(value);
    if (held == digits) return true;
    try {
        const std::optional<ParsedNumber> parsed = parseNumberInRange(held);
        // The reading must end where the cell does; a number with other text left after it does
        // not agree.
        return parsed && parsed->next == held.size() && machineNumber(parsed->value) == digits;
    } catch (const RunTimeError&) {
        // A cell whose number cannot be read without a run-time error differs, and the check goes
        // on with the next value.
        return false;
    }
}

void compareNumber(std::vector<HeldDifference>& out, std::string_view key, std::string_view held,
                   std::optional<Single> value) {
    // With nothing computed, an empty cell agrees and any text is a difference whose computed side
    // is empty, told as "nothing".
    if (!value) {
        if (!held.empty()) out.push_back({std::string(key), std::string(held), ""});
        return;
    }
    if (!holdsNumber(held, *value))
        out.push_back({std::string(key), std::string(held), machineNumber(*value)});
}

bool isTotalKey(std::string_view key) {
    return key == "totalBtuPerHour" || key == "tonnage" || key == "kilowatts";
}

}  // namespace

std::vector<HeldDifference> roomDifferences(const Layout& layout, const CsvRecord& record,
                                            const Worksheet& worksheet, bool done) {
    std::vector<HeldDifference> out;
    const std::array<Single, WorksheetFieldCount> values = worksheetValues(worksheet);
    for (std::size_t column = 0; column < layout.entryOf.size(); ++column) {
        if (layout.entryOf[column] != HeldColumn) continue;
        // `unheld` may be shorter than the row, or empty; columns past its end are compared.
        if (column < record.unheld.size() && record.unheld[column]) continue;
        const std::string_view key = layout.keyOf[column];
        const std::string_view held = cellOf(record, column);
        const auto* field = std::find(WorksheetKeys.begin(), WorksheetKeys.end(), key);
        // The key's place in WorksheetKeys is also the place of its value in `values`, so the two
        // must keep the same order. A key that fits none of the branches is passed over.
        if (field != WorksheetKeys.end()) {
            // A failed room's record of --rooms leaves its totals empty.
            if (held.empty() && !done && isTotalKey(key)) continue;
            compareNumber(out, key, held,
                          values[static_cast<std::size_t>(field - WorksheetKeys.begin())]);
        } else if (key == "end.status") {
            if (held != decimalText(worksheet.end.status))
                out.push_back(
                    {std::string(key), std::string(held), decimalText(worksheet.end.status)});
        } else if (key == "end.kind") {
            if (held != endKindName(worksheet.end.kind))
                out.push_back({std::string(key), std::string(held),
                               std::string(endKindName(worksheet.end.kind))});
        } else if (key == "end.message") {
            if (held != worksheet.end.message)
                out.push_back({std::string(key), std::string(held), worksheet.end.message});
        }
    }
    return out;
}

std::vector<HeldDifference> houseDifferences(const Layout& layout,
                                             const std::vector<std::string>& cells,
                                             std::optional<Single> total) {
    std::vector<HeldDifference> out;
    RunRecord record;
    // The total goes through makeWorksheet so that the house's tonnage and kilowatts are derived
    // just as a room's are. Without a total, the worksheet's numbers are not read.
    if (total) record.estimate.totalBtuPerHour = *total;
    const Worksheet w = makeWorksheet(std::move(record));
    // Stops at the shorter of the two, so a total that a short row has no cell for is not
    // compared; roomDifferences takes such a cell as empty instead.
    for (std::size_t column = 0; column < layout.entryOf.size() && column < cells.size();
         ++column) {
        const std::string_view key = layout.keyOf[column];
        if (layout.entryOf[column] != HeldColumn || !isTotalKey(key)) continue;
        std::optional<Single> value;
        if (total) value = key == "tonnage" ? w.tonnage : key == "kilowatts" ? w.kilowatts : *total;
        compareNumber(out, key, cells[column], value);
    }
    return out;
}

std::string differenceText(const HeldDifference& difference) {
    const auto shown = [](const std::string& text) {
        if (text.empty()) return std::string("nothing");
        const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
            // A blank makes the text go through shownCell, whose quotes let blanks at either end
            // be seen.
            return c > ' ' && c <= '~' && c != '"' && c != '\\';
        });
        return plain ? text : shownCell(text);
    };
    return difference.key + " holds " + shown(difference.held) + ", computes " +
           shown(difference.computed);
}

std::string differencesNote(const std::vector<HeldDifference>& differences) {
    std::string note = "differs from the file:";
    for (std::size_t i = 0; i < differences.size(); ++i)
        note += (i == 0 ? " " : ", ") + differences[i].key;
    return note;
}

}  // namespace brisalven

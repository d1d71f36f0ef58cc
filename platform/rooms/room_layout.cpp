/*
 * Turns the header of a file of rooms into a Layout, which gives each column one kind, or into a
 * list of problems with their places. readLayout tries each trimmed name as a carried column, then
 * as an entry or the room, then as a held value; a name that is none of these is a problem, with
 * the nearest known name offered. The layout is handed over only when no problem was found, so one
 * reading reports them all. holdsARoom then uses that layout to tell rows with a room from rows to
 * pass over.
 */
#include "platform/rooms/room_layout.h"

#include <algorithm>
#include <array>

#include "estimator/worksheet_record.h"
#include "platform/rooms/room_cells.h"

namespace brisalven {

namespace {

// The values of a --rooms record beside the worksheet's.
// end.refused: how many lines a run's entries refused, where one did.
constexpr std::array<std::string_view, 6> RecordKeys{"status",   "message",     "end.status",
                                                     "end.kind", "end.message", "end.refused"};

// Entries give their index in RoomEntries, and the room's name gives RoomColumn, the first number
// past them, so one number tells both and can go into Layout::entryOf as it is.
std::optional<std::size_t> entryNamed(std::string_view name) {
    if (name == "room") return RoomColumn;
    for (std::size_t entry = 0; entry < RoomEntryCount; ++entry)
        if (RoomEntries[entry].column == name) return entry;
    return std::nullopt;
}

bool isHeldName(std::string_view name) {
    return std::find(RecordKeys.begin(), RecordKeys.end(), name) != RecordKeys.end() ||
           std::find(WorksheetKeys.begin(), WorksheetKeys.end(), name) != WorksheetKeys.end();
}

std::string_view trimmedName(std::string_view name) {
    const std::size_t first = name.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    // Both ends are positions in the untrimmed name: for a blank, "room" and a tab, the first is 1
    // and the last 4, which gives 4 characters from position 1.
    return name.substr(first, name.find_last_not_of(" \t") - first + 1);
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Edits from one name to the other, letters' case aside.
std::size_t editDistance(std::string_view a, std::string_view b) {
    // One row of the edit-distance table is enough: after pass i, row[j] is the distance from the
    // first i letters of `a` to the first j of `b`. The row starts as the distances from an empty
    // name, which are j insertions.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Keeps the value of the previous row one place to the left, which row[j - 1] no longer
        // holds once it is overwritten. Without it a matching or replaced letter would be counted
        // from the wrong row.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1,
                               diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The known name nearest to `name`, where one is near enough to be the one meant.
std::optional<std::string_view> nearestName(std::string_view name,
                                            const std::vector<std::string>& carried) {
    // The views point into the key tables and into `carried`, so the name returned must be used
    // while `carried` still stands.
    std::vector<std::string_view> names{"room"};
    for (const RoomEntry& entry : RoomEntries) names.push_back(entry.column);
    names.insert(names.end(), RecordKeys.begin(), RecordKeys.end());
    for (const std::string_view key : WorksheetKeys)
        if (std::find(names.begin(), names.end(), key) == names.end()) names.push_back(key);
    names.insert(names.end(), carried.begin(), carried.end());
    std::optional<std::string_view> best;
    // One more than the distance allowed, since a name must come in below it. A name of 4 letters
    // allows max(2, 1) = 2 edits, one of 12 allows max(2, 4) = 4. On a tie the name listed earlier
    // stays.
    std::size_t bestDistance = std::max<std::size_t>(2, name.size() / 3) + 1;
    for (const std::string_view known : names) {
        const std::size_t distance = editDistance(name, known);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = known;
        }
    }
    return best;
}

}  // namespace

std::string placeText(std::string_view file, CsvPlace place) {
    return std::string(file) + ":" + std::to_string(place.line) + ":" +
           std::to_string(place.column) + ": ";
}

// A record with a fault counts as a room even when its cells are empty, so that it is not passed
// over as an empty row.
bool holdsARoom(const Layout& layout, const CsvRecord& record) {
    if (record.fault != CsvFault::None || cellOf(record, layout.endKindColumn) == "break")
        return true;
    for (std::size_t column = 0; column < record.cells.size(); ++column) {
        // A cell past the header's last column is treated as one under an empty name: text in it
        // makes the row count. Held and carried cells alone do not.
        const std::size_t kind =
            column < layout.entryOf.size() ? layout.entryOf[column] : UnnamedColumn;
        const bool answersOrNames =
            kind < RoomEntryCount || kind == RoomColumn || kind == UnnamedColumn;
        if (answersOrNames && !record.cells[column].empty()) return true;
    }
    return false;
}

bool isKnownColumn(std::string_view name) {
    return entryNamed(name) || isHeldName(name);
}

LayoutRead readLayout(std::string_view file, const CsvRecord& header,
                      const std::vector<std::string>& carried) {
    LayoutRead read;
    if (header.fault != CsvFault::None) {
        // UTF-16 without its byte order mark has a NUL byte beside every ASCII character.
        const bool utf16 =
            header.fault == CsvFault::NulByte &&
            3 * static_cast<std::size_t>(std::count(header.raw.begin(), header.raw.end(), '\0')) >=
                header.raw.size();
        // The hint needs NUL bytes to make up at least a third of the raw text: 4 in 8 bytes give
        // 12 against 8 and pass, while a single one in 40 bytes gives 3 and does not.
        read.problems.push_back(
            placeText(file, header.faultPlace) + faultText(header.fault) +
            (utf16 ? " (a UTF-16 file without a byte order mark? --encoding=UTF-16LE reads it)"
                   : ""));
        return read;
    }
    Layout layout;
    // Indexed by the place in `carried` and filled in the header's order; reading it out at the
    // end gives carriedColumns the order of `carried`.
    std::vector<std::optional<std::size_t>> carriedAt(carried.size());
    for (std::size_t column = 0; column < header.cells.size(); ++column) {
        // Blanks around a name are the writer's layout, not the name.
        const std::string_view name = trimmedName(header.cells[column]);
        // Every path through this loop adds one element to keyOf and one to entryOf, so both can
        // be indexed by the column's number. A new kind of column must keep to that.
        layout.keyOf.emplace_back(name);
        if (name.empty()) {
            layout.entryOf.push_back(UnnamedColumn);
            continue;
        }
        const std::string where = placeText(file, header.placeOfCell(column));
        // The search stops before the last element, which is this column's own name. Empty names
        // have already gone on to the next column, so several unnamed columns are no duplicates. A
        // duplicate is still sorted into a kind below, to keep the two lists in step.
        const auto firstNamed = std::find(layout.keyOf.begin(), layout.keyOf.end() - 1, name);
        if (firstNamed != layout.keyOf.end() - 1) {
            const CsvPlace first =
                header.placeOfCell(static_cast<std::size_t>(firstNamed - layout.keyOf.begin()));
            read.problems.push_back(where + "duplicated column " + shownCell(name) + ", first at " +
                                    std::to_string(first.line) + ":" +
                                    std::to_string(first.column));
        }
        // Comes before the known names: a known name in `carried` gives a column that is only
        // carried, neither answering an entry nor compared as a held value.
        const auto carriedName = std::find(carried.begin(), carried.end(), name);
        if (carriedName != carried.end()) {
            layout.entryOf.push_back(CarriedColumn);
            carriedAt[static_cast<std::size_t>(carriedName - carried.begin())] = column;
            continue;
        }
        if (const std::optional<std::size_t> entry = entryNamed(name)) {
            layout.entryOf.push_back(*entry);
            if (*entry == RoomColumn) layout.roomColumn = column;
            continue;
        }
        if (isHeldName(name)) {
            layout.entryOf.push_back(HeldColumn);
            if (name == "status") layout.statusColumn = column;
            if (name == "end.kind") layout.endKindColumn = column;
            continue;
        }
        // A spreadsheet set for decimal commas writes semicolons between the cells.
        const bool otherSeparator = name.find_first_of(";\t") != std::string_view::npos;
        const std::optional<std::string_view> meant =
            otherSeparator ? std::nullopt : nearestName(name, carried);
        read.problems.push_back(
            where + "unknown column " + shownCell(name) +
            (otherSeparator ? " (the cells of a line are separated by commas)" : "") +
            (meant ? " (did you mean " + std::string(*meant) + "?)" : ""));
        // Only fills the column's place in entryOf; the problem just added keeps this layout from
        // being returned.
        layout.entryOf.push_back(RoomColumn);
    }
    layout.namesAnAnswer = std::any_of(layout.entryOf.begin(), layout.entryOf.end(),
                                       [](std::size_t entry) { return entry < RoomEntryCount; });
    for (std::size_t i = 0; i < carried.size(); ++i) {
        if (carriedAt[i]) {
            layout.carriedColumns.push_back(*carriedAt[i]);
        } else {
            // The place has a line but no column, since there is no cell to point at.
            read.problems.push_back(std::string(file) + ":" + std::to_string(header.line) +
                                    ": no column " + shownCell(carried[i]) + " to carry");
        }
    }
    if (read.problems.empty()) read.layout = std::move(layout);
    return read;
}

}  // namespace brisalven

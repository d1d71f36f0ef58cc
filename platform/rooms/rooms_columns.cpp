/*
 * Turns the list given to --columns into the set of columns chosen. roomsColumnsNamed cuts the
 * list at its commas and trims spaces, and choose marks the columns of each name or group. Marks
 * only add up, so order and repeats in the list make no difference. The first name that is empty
 * or unknown ends the reading with `problem` set and no columns.
 */
#include "platform/rooms/rooms_columns.h"

#include "estimator/visible_text.h"
#include "platform/rooms/room_console.h"

namespace brisalven {

namespace {

// What a group or a name stands for; false when it is neither.
bool choose(std::string_view name, RoomsColumns& chosen) {
    bool known = false;
    for (std::size_t column = 0; column < RoomsColumnCount; ++column) {
        const std::string_view columnName = RoomsColumnNames[column];
        bool named = name == "all" || columnName == name;
        // The summary is the first columns of the table, so it rests on the leading ones standing
        // there.
        if (name == "summary") named = column < LeadingColumns.size();
        // The answers with the room's name: the columns of a file of rooms, read back as one.
        if (name == "answers")
            named = column == 0 ||
                    std::any_of(RoomEntries.begin(), RoomEntries.end(),
                                [&](const RoomEntry& entry) { return entry.column == columnName; });
        if (named) chosen[column] = known = true;
    }
    return known;
}

}  // namespace

std::optional<RoomsColumns> roomsColumnsNamed(std::string_view list, std::string& problem) {
    RoomsColumns chosen{};
    std::size_t at = 0;
    while (true) {
        // Without a further comma, find gives npos and min makes it the list's end, which marks
        // the last name. After "room," the next name starts at 5, the end, and is empty, so a
        // trailing comma is refused.
        const std::size_t comma = std::min(list.find(',', at), list.size());
        std::string_view name = list.substr(at, comma - at);
        const std::size_t first = name.find_first_not_of(' ');
        name = first == std::string_view::npos
                   ? std::string_view{}
                   : name.substr(first, name.find_last_not_of(' ') + 1 - first);
        if (name.empty()) {
            problem =
                "option '--columns' needs column names separated by commas (or summary, "
                "answers, all)";
            return std::nullopt;
        }
        if (!choose(name, chosen)) {
            problem = "unknown column '" + visibleText(name) +
                      "' in --columns; the names are the CSV header's, or summary, answers, all";
            return std::nullopt;
        }
        if (comma == list.size()) return chosen;
        at = comma + 1;
    }
}

}  // namespace brisalven

#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "estimator/worksheet_record.h"

// The columns of a batch's CSV records by name, and the choice of some of them (--columns).

namespace brisalven {

// The CSV's columns before the worksheet's: the room's totals, which the worksheet's columns
// hold too, are not repeated there, so that every column has a name of its own.
inline constexpr std::array<std::string_view, 6> LeadingColumns{
    "room", "totalBtuPerHour", "tonnage", "kilowatts", "status", "message"};
constexpr bool isLeadingColumn(std::string_view key) {
    return std::find(LeadingColumns.begin(), LeadingColumns.end(), key) != LeadingColumns.end();
}
// The worksheet's numbers that the leading columns repeat: the last ones, so that a row drops
// them in one piece.
inline constexpr std::size_t RepeatedFirst = [] {
    std::size_t first = WorksheetFieldCount;
    while (first > 0 && isLeadingColumn(WorksheetKeys[first - 1])) --first;
    return first;
}();
static_assert(
    [] {
        for (std::size_t i = 0; i < RepeatedFirst; ++i)
            if (isLeadingColumn(WorksheetKeys[i])) return false;
        return true;
    }(),
    "the worksheet's keys that the leading columns name are its last ones");

// Every column of a room's CSV record, in order: the leading ones, the worksheet's numbers
// less those, and how the room's run ended.
inline constexpr std::size_t RoomsColumnCount = LeadingColumns.size() + RepeatedFirst + 3;
inline constexpr std::size_t FirstWorksheetColumn = LeadingColumns.size();
inline constexpr std::size_t EndStatusColumn = FirstWorksheetColumn + RepeatedFirst;
inline constexpr std::array<std::string_view, RoomsColumnCount> RoomsColumnNames = [] {
    std::array<std::string_view, RoomsColumnCount> names{};
    std::size_t at = 0;
    for (const std::string_view name : LeadingColumns) names[at++] = name;
    for (std::size_t i = 0; i < RepeatedFirst; ++i) names[at++] = WorksheetKeys[i];
    names[at++] = "end.status";
    names[at++] = "end.kind";
    names[at++] = "end.message";
    return names;
}();

// The columns chosen, by their place in RoomsColumnNames.
using RoomsColumns = std::array<bool, RoomsColumnCount>;

// The columns that `list` names, separated by commas: column names as the CSV's header has
// them, and the groups "summary" (the room, its three results, status and message),
// "answers" (the room and the questionnaire's entries) and "all". Each is written in the header's
// order, once. Nothing, with `problem` telling why, for an empty list or an unknown name.
std::optional<RoomsColumns> roomsColumnsNamed(std::string_view list, std::string& problem);

}  // namespace brisalven

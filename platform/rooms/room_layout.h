#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rooms/csv_reader.h"
#include "platform/rooms/room_console.h"

namespace brisalven {

// What a column of a header holds, beside an entry (its place in RoomEntries).
inline constexpr std::size_t RoomColumn = RoomEntryCount;  // the room's name
// A column whose header cell is empty, as a spreadsheet writes after the last one it filled:
// it answers nothing, and its cells must be empty, so that no answer is passed over unseen.
inline constexpr std::size_t UnnamedColumn = RoomEntryCount + 1;
// A value that Brisalven computed and wrote beside the answers: not an answer (--check
// compares it).
inline constexpr std::size_t HeldColumn = RoomEntryCount + 2;
// A column of --carry, written again unchanged.
inline constexpr std::size_t CarriedColumn = RoomEntryCount + 3;

// What the header's columns hold.
struct Layout {
    std::vector<std::size_t> entryOf;  // for each column: an entry or one of the kinds above
    std::vector<std::string> keyOf;    // for each column: its name, trimmed
    std::optional<std::size_t> roomColumn;
    std::optional<std::size_t> statusColumn;   // "total" marks the house row
    std::optional<std::size_t> endKindColumn;  // "break" marks a run whose answers stop early
    std::vector<std::size_t> carriedColumns;   // in the order of --carry
    // Results without their answers (a batch's summary) hold no room to estimate.
    bool namesAnAnswer = false;
};

// Whether `name` names a column that Brisalven writes: an answer, the room, or a value it
// computed (the worksheet's, the records' status and message, end.*).
bool isKnownColumn(std::string_view name);

// The layout of `header`, with the columns of `carried`; or the problems that keep it from
// naming the answers, every one, each with its place.
struct LayoutRead {
    std::optional<Layout> layout;
    std::vector<std::string> problems;
};
LayoutRead readLayout(std::string_view file, const CsvRecord& header,
                      const std::vector<std::string>& carried);

// The cell of `column` in `record`, empty where the record is shorter.
inline std::string_view cellOf(const CsvRecord& record, std::optional<std::size_t> column) {
    return column && *column < record.cells.size() ? record.cells[*column] : std::string_view{};
}

// False for a row that names no room and answers nothing: the empty rows a spreadsheet leaves
// under its table, and a house row whose status column was not written (--columns). A run
// that ended early is still a room, which fails.
bool holdsARoom(const Layout& layout, const CsvRecord& record);

// "FILE:LINE:COLUMN: "
std::string placeText(std::string_view file, CsvPlace place);

}  // namespace brisalven

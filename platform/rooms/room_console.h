#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "console/numeric_entry.h"
#include "estimator/worksheet.h"

namespace brisalven {

// Every entry a room's questionnaire may ask, in the order asked (the questionnaire's Entries):
// each question and, after an area or a length, its menu's choice; a room's file names its
// columns by their keys.
struct RoomEntry {
    std::string_view column;   // the worksheet's key: the answer's, or the menu's choice key
    std::size_t question = 0;  // in Questions
    bool menu = false;
};

inline constexpr std::size_t RoomEntryCount = EntryCount;

inline constexpr std::array<RoomEntry, RoomEntryCount> RoomEntries = [] {
    std::array<RoomEntry, RoomEntryCount> entries{};
    for (std::size_t at = 0; at < EntryCount; ++at)
        entries[at] = {Entries[at].key, Entries[at].id.question, Entries[at].id.menu};
    return entries;
}();

// A cell that the number entry would not take: at a prompt it says "?Redo from start" (after
// "Overflow" for a number too large) and asks again, which a file cannot answer.
struct CellRejected {
    std::size_t entry = 0;
    EntryVerdict verdict = EntryVerdict::NotOneNumber;
};

// Whether the line editor types `text` as it stands, so that the line Enter accepts is the
// text itself: printable ASCII within the entry's length.
bool typesAsItStands(std::string_view text);

// The cells of a room, by entry; an empty text where the file has no column for it.
using RoomCells = std::array<std::string_view, RoomEntryCount>;

// The Console of a room in a batch: shows nothing, and answers each entry from the row's cell
// of that entry, read by the same rule as a typed line; an empty cell is Enter alone. Every
// cell must type as it stands (typesAsItStands). Notes the answers for the worksheet as a
// RecordingConsole would.
class RoomConsole {
  public:
    RoomConsole(const RoomCells& cells, RunRecord& record) : cells_(cells), record_(record) {}

    void clearScreen() {}
    void setColor(ColorArgument, ColorArgument, ColorArgument) {}
    void locate(std::int16_t, std::int16_t) {}
    void setKeyLine(KeyLine) {}
    void setWidth(std::int16_t) {}
    void printText(std::string_view, PrintEnd) {}
    void printNumber(Single, PrintEnd) {}
    void printTab(std::int16_t) {}
    Single readNumber(std::string_view prompt, EntryFlags flags, EntryId entry);
    // Returns after the last step: the batch goes on with the next room.
    void endProgram() {}

  private:
    const RoomCells& cells_;
    RunRecord& record_;
};

static_assert(Console<RoomConsole>);

}  // namespace brisalven

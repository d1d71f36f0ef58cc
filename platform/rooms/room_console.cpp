/*
 * Answers the questionnaire's prompts from a room's cells, searching forward past the last entry
 * answered and throwing at a cell that is not one number.
 */
#include "platform/rooms/room_console.h"

#include <stdexcept>

#include "console/line_editor.h"

namespace brisalven {

std::size_t entryAsked(std::string_view prompt, std::size_t from) {
    for (std::size_t index = from; index < RoomEntryCount; ++index)
        if (RoomEntries[index].prompt == prompt) return index;
    throw std::logic_error("an entry that the questionnaire does not ask");
}

bool typesAsItStands(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(MaxEntryLength)) return false;
    // Every character looked at, without a branch on each: cells are short, and mostly fine.
    bool printable = true;
    // Bytes from 0x80 up fail with char signed (below ' ') or unsigned (above '~').
    for (const char c : text) printable &= c >= ' ' && c <= '~';
    return printable;
}

Single RoomConsole::readNumber(std::string_view prompt, EntryFlags) {
    const std::size_t index = entryAsked(prompt, next_);
    // Stepping past this entry keeps a repeated prompt, such as a menu's empty one, from finding
    // it again.
    next_ = index + 1;
    const std::string_view text = cells_[index];
    const EntryReading reading = readEntryLine(text);
    if (reading.verdict != EntryVerdict::Number) throw CellRejected{index, reading.verdict};
    record_.answers.push_back({{}, prompt, std::string(text), reading.value});
    return reading.value;
}

}  // namespace brisalven

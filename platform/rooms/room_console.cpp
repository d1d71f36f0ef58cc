#include "platform/rooms/room_console.h"

#include "console/line_editor.h"

namespace brisalven {

bool typesAsItStands(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(MaxEntryLength)) return false;
    // Every character looked at, without a branch on each: cells are short, and mostly fine.
    bool printable = true;
    for (const char c : text) printable &= static_cast<unsigned char>(c - ' ') <= '~' - ' ';
    return printable;
}

Single RoomConsole::readNumber(std::string_view prompt, EntryFlags, EntryId entry) {
    const std::size_t index = entryIndex(entry);
    const std::string_view text = cells_[index];
    const EntryReading reading = readEntryLine(text);
    if (reading.verdict != EntryVerdict::Number) throw CellRejected{index, reading.verdict};
    // Made in place: no answer moved, and the cell's text copied once.
    WorksheetAnswer& answer = record_.answers.emplace_back();
    answer.entry = entry;
    answer.key = entryKey(entry);
    answer.prompt = prompt;
    answer.typed.assign(text);
    answer.value = reading.value;
    return reading.value;
}

}  // namespace brisalven

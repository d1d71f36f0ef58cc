/*
 * Answers one room's questionnaire from the cells of its row, and puts cells into plain ASCII for
 * messages. Both ways of typing the cells fill the caller's run record. A rejected cell leaves as
 * an exception, from which rejectedCellText makes the message.
 */
#include "platform/rooms/room_cells.h"

#include "platform/rooms/typed_room.h"

namespace brisalven {

void runRoomCells(const RoomCells& cells, RunRecord& run) {
    bool asTheyStand = true;
    for (const std::string_view cell : cells) asTheyStand = asTheyStand && typesAsItStands(cell);
    try {
        if (asTheyStand) {
            RoomConsole console(cells, run);
            runQuestionnaire(console, run.estimate);
        } else {
            runTypedRoom(cells, run);
        }
    } catch (const RunTimeError& error) {
        // Only a run-time error becomes the run's end; CellRejected passes through to the caller.
        run.end = {EndKind::Error, ErrorEndStatus, fatalErrorText(error), error.place.segment};
    }
}

void appendByteCode(std::string& out, std::uint8_t byte) {
    constexpr char Digits[] = "0123456789ABCDEF";
    out += "\\x";
    out += Digits[byte >> 4];
    out += Digits[byte & 0xF];
}

std::string shownCell(std::string_view text) {
    std::string shown = "\"";
    for (const char c : text) {
        const auto code = static_cast<std::uint8_t>(c);
        // The backslash is coded too, as \x5C, so a \x in the result comes from a coded byte and
        // not from the cell's own text.
        if (code >= 0x20 && code <= 0x7E && c != '\\') {
            shown += c;
        } else {
            appendByteCode(shown, code);
        }
    }
    return shown + "\"";
}

std::string rejectedCellText(const CellRejected& rejected, std::string_view cell) {
    return std::string(RoomEntries[rejected.entry].column) + ": " + shownCell(cell) +
           (rejected.verdict == EntryVerdict::Overflow ? " is too large for a number (Overflow)"
                                                       : " is not one number");
}

}  // namespace brisalven

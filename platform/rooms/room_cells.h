#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "estimator/worksheet.h"
#include "platform/rooms/room_console.h"

namespace brisalven {

// One room's questionnaire answered from its cells: on a RoomConsole where every cell types as
// it stands, otherwise key by key (runTypedRoom). Fills `run`; a run-time error of the model
// ends it as an error (its message and step in run.end), as a piped run ends. Throws
// CellRejected for a cell the number entry would ask again after.
void runRoomCells(const RoomCells& cells, RunRecord& run);

// A byte as \xHH, for text that is shown but could not be shown as it is.
void appendByteCode(std::string& out, std::uint8_t byte);

// A cell's text in a message: in quotes, with codes outside printable ASCII as \xHH, so that
// every message is plain ASCII.
std::string shownCell(std::string_view text);

// What a rejected cell is told as, after its place: its column, its text and why.
std::string rejectedCellText(const CellRejected& rejected, std::string_view cell);

}  // namespace brisalven

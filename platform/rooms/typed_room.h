#pragma once

#include <cstddef>
#include <string_view>

#include "estimator/worksheet.h"
#include "platform/rooms/room_console.h"

namespace brisalven {

// A room whose cells do not all type as they stand (control codes, characters beyond ASCII,
// lines longer than an entry takes): each cell is typed key by key into the line editor of a
// whole run on the screen, as a pipe would type it (UTF-8 to code page 437), and Enter after
// it. Fills `record` as a RecordingConsole would. Throws CellRejected for a cell the entry asks
// again after, or one holding a line end (which would type two answers); a RunTimeError of the
// model is thrown on; a break typed in a cell (Ctrl+C) ends the run as a break.
void runTypedRoom(const RoomCells& cells, RunRecord& record);

}  // namespace brisalven

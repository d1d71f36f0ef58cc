#pragma once

#include <curses.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "console/host.h"
#include "console/screen.h"
#include "platform/terminal/terminal_signals.h"

namespace brisalven {

// The host over a terminal that ncurses has been started on, with the terminal's modes set and
// the signals taken over (their old actions in `oldActions`, put back at the end).
std::unique_ptr<Host> hostOverStartedTerminal(SCREEN* cursesScreen,
                                              const SavedSignalActions& oldActions);

// The notice on the last row of a terminal smaller than 80 x 24: the fullest wording that fits
// in `columns`, or nothing.
std::string_view smallTerminalNotice(int columns);

// Whether a cell of the last screen shows nothing: a blank cell (the transcript's rule) on black.
// A blank on a colour still shows its colour.
bool showsNothing(const Cell& cell);

// A row of the last screen as the normal screen keeps it after the alternate one: the glyphs of
// its first `columns` cells (UTF-8, or the ASCII stand-ins) up to the last that shows anything,
// each change of colour led by `colorSequence` of the new colour, and `reset` after them when a
// colour was given.
std::string lastScreenRowText(const ScreenRow& cells, int columns, bool utf8,
                              const std::function<std::string(CellColor)>& colorSequence,
                              std::string_view reset);

}  // namespace brisalven

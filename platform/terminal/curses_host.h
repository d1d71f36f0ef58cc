#pragma once

#include <curses.h>

#include <memory>
#include <string_view>

#include "console/host.h"
#include "platform/terminal/terminal_signals.h"

namespace brisalven {

// The host over a terminal that ncurses has been started on, with the terminal's modes set and
// the signals taken over (their old actions in `oldActions`, put back at the end).
std::unique_ptr<Host> hostOverStartedTerminal(SCREEN* cursesScreen,
                                              const SavedSignalActions& oldActions);

// The notice on the last row of a terminal smaller than 80 x 24: the fullest wording that fits
// in `columns`, or nothing.
std::string_view smallTerminalNotice(int columns);

}  // namespace brisalven

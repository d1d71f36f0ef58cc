#pragma once

#include <curses.h>

#include <memory>

#include "console/host.h"
#include "platform/terminal/terminal_signals.h"

namespace brisalven {

// The host over a terminal that ncurses has been started on, with the terminal's modes set and
// the signals taken over (their old actions in `oldActions`, put back at the end): the key wait,
// suspension, resizing, the speaker and the hand-back, with the keys read by a KeyReader and
// the screen shown by a Painter.
std::unique_ptr<Host> hostOverStartedTerminal(SCREEN* cursesScreen,
                                              const SavedSignalActions& oldActions);

}  // namespace brisalven

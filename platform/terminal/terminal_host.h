#pragma once

#include <cstdio>
#include <memory>

#include "console/host.h"

namespace brisalven {

// The host for a real terminal, through ncursesw: the screen model at the top left, the keys
// of the PC keyboard, the terminal bell (real tones on the Linux console where allowed) and
// the break on Ctrl+C.
//
// It takes over SIGINT (speaker off, break pending), SIGWINCH (redraw), SIGTSTP and SIGCONT
// (suspend with the terminal handed back, redraw on resume), every other signal that would end
// the process but the program's own faults (SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, the
// real-time ones, ...: terminal handed back within a bounded wait, then the signal's own end,
// status 128 plus its number), and ignores SIGPIPE and SIGXFSZ.
//
// It draws on standard output, or, when standard input is a terminal and standard output is
// not that terminal (a file, a pipe, another terminal), on the controlling terminal (/dev/tty).
// Nothing, silently, when standard input is not a terminal or its terminal cannot be opened to
// draw on; nothing, after a one-line notice on standard error with the cause, when TERM names
// no terminal that terminfo knows, or one that cannot place the cursor ("dumb"), or when the
// terminal's modes cannot be read or ncurses cannot start. Only one may exist at a time.
std::unique_ptr<Host> makeTerminalHost(PendingBreak& pendingBreak);

// Whether standard output is the terminal that standard input is: the terminal host draws there,
// and otherwise on the controlling terminal, standard output then getting the chosen output.
bool standardOutputIsKeysTerminal();

// The controlling terminal (/dev/tty), opened to be written, when it is the one the keys are
// typed on; nothing otherwise. The caller closes it.
std::FILE* openKeysControllingTerminal();

}  // namespace brisalven

#include "platform/terminal/terminal_host.h"

#include <curses.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/kd.h>
#endif

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/terminal/curses_host.h"
#include "platform/terminal/terminal_keys.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/terminal/terminfo.h"

namespace brisalven {
namespace {

// TERM when both standard input and output are a terminal and TERM may name one that can place
// the cursor; otherwise nothing, after a notice on standard error where TERM is at fault.
const char* usableTerm() {
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) return nullptr;
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') {
        std::fprintf(stderr, "brisalven: TERM is not set; plain text screen\n");
        return nullptr;
    }
    if (std::strcmp(term, "dumb") == 0) {
        std::fprintf(stderr, "brisalven: TERM 'dumb' cannot place the cursor; plain text screen\n");
        return nullptr;
    }
    return term;
}

// The state the signal handlers share, fresh for this run: the terminal's modes as they are now
// and a wake pipe. False when no pipe can be had.
bool prepareSignalState(PendingBreak& pendingBreak) {
    termios savedTermios{};
    tcgetattr(STDOUT_FILENO, &savedTermios);
    int wakePipe[2];
    if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    signalState.pendingBreak = &pendingBreak;
    signalState.ttyFd = STDOUT_FILENO;
    signalState.wakeRead = wakePipe[0];
    signalState.wakeWrite = wakePipe[1];
    signalState.savedTermios = savedTermios;
    signalState.handedBack = signalState.resized = signalState.continued =
        signalState.suspendRequested = false;
    signalState.lastScreenIndex = 0;
    signalState.lastScreen[0].length = 0;
    return true;
}

// Undoes the start when ncurses cannot drive the terminal.
void abandonStart(const SavedSignalActions& oldActions) {
    restoreSignals(oldActions);
    ::close(signalState.wakeRead);
    ::close(signalState.wakeWrite);
    signalState.pendingBreak = nullptr;
    terminalHostExists.store(false);
}

// ncurses on the terminal; nothing, after a notice, when terminfo does not know TERM or it
// cannot place the cursor.
SCREEN* startCurses(const char* term, const SavedSignalActions& oldActions) {
    use_tioctl(TRUE);  // the size from the terminal itself, ahead of LINES and COLUMNS
    SCREEN* cursesScreen = newterm(nullptr, stdout, stdin);
    if (cursesScreen == nullptr) {
        abandonStart(oldActions);
        std::fprintf(stderr, "brisalven: TERM '%s' is unknown to terminfo; plain text screen\n",
                     term);
        return nullptr;
    }
    if (capability("cup") == nullptr) {
        endwin();
        delscreen(cursesScreen);
        abandonStart(oldActions);
        std::fprintf(stderr, "brisalven: TERM '%s' cannot place the cursor; plain text screen\n",
                     term);
        return nullptr;
    }
    return cursesScreen;
}

// What gives the terminal its own modes back, fixed now for the handlers of ending signals.
void recordHandBack() {
    std::string handBack;
    appendCapability(handBack, "sgr0");
    appendCapability(handBack, "cnorm");
    if (capability("Ss") != nullptr) handBack += cursorShapeReset();
    appendCapability(handBack, "rmkx");
    appendCapability(handBack, "rmcup");
    if (handBack.size() > signalState.handBack.size()) handBack.clear();
    std::memcpy(signalState.handBack.data(), handBack.data(), handBack.size());
    signalState.handBackLength = handBack.size();
}

// Real tones where the Linux console lets this program sound its speaker.
void detectRealTones() {
#ifdef __linux__
    signalState.realTones = ::ioctl(signalState.ttyFd, KIOCSOUND, 0) == 0;
#endif
}

void setTerminalModes() {
    cbreak();
    noecho();
    nonl();
    noqiflush();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    set_escdelay(escDelayOf(std::getenv("ESCDELAY")));
    defineAlternateKeys();
    curs_set(0);
    leaveok(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    // No flow control (Ctrl+S and Ctrl+Q are keys here) and no literal-next.
    termios modes{};
    tcgetattr(STDIN_FILENO, &modes);
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    modes.c_lflag &= ~static_cast<tcflag_t>(IEXTEN);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
    def_prog_mode();
}

}  // namespace

std::unique_ptr<Host> makeTerminalHost(PendingBreak& pendingBreak) {
    const char* term = usableTerm();
    if (term == nullptr) return nullptr;
    if (terminalHostExists.exchange(true)) return nullptr;
    std::setlocale(LC_CTYPE, "");
    if (!prepareSignalState(pendingBreak)) {
        terminalHostExists.store(false);
        return nullptr;
    }
    // Ours before ncurses starts, so that it installs none of its own.
    const SavedSignalActions oldActions = takeOverTerminalSignals();
    SCREEN* cursesScreen = startCurses(term, oldActions);
    if (cursesScreen == nullptr) return nullptr;
    recordHandBack();
    detectRealTones();
    setTerminalModes();
    return hostOverStartedTerminal(cursesScreen, oldActions);
}

}  // namespace brisalven

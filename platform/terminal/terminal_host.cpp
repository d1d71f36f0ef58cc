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
#include <optional>
#include <string>

#include "platform/terminal/curses_host.h"
#include "platform/terminal/terminal_keys.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/terminal/terminfo.h"

namespace brisalven {
namespace {

// TERM when standard input is a terminal and TERM may name one that can place the cursor;
// otherwise nothing, after a notice on standard error where TERM is at fault.
const char* usableTerm() {
    if (!::isatty(STDIN_FILENO)) return nullptr;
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

// The terminal to draw on: standard output, or, when only standard input is a terminal (the
// output goes to a file or a pipe), the controlling terminal, as dialog and fzf do.
struct DrawingTerminal {
    int fd = -1;
    std::FILE* file = nullptr;
};

std::optional<DrawingTerminal> openDrawingTerminal() {
    if (::isatty(STDOUT_FILENO)) return DrawingTerminal{STDOUT_FILENO, stdout};
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::FILE* file = ::fdopen(fd, "w");
    if (file == nullptr || !::isatty(fd)) {
        if (file != nullptr)
            std::fclose(file);
        else
            ::close(fd);
        return std::nullopt;
    }
    return DrawingTerminal{fd, file};
}

void closeDrawingTerminal(const DrawingTerminal& terminal) {
    if (terminal.file != stdout) std::fclose(terminal.file);
}

// The state the signal handlers share, fresh for this run: the terminal's modes as they are now
// and a wake pipe. False when no pipe can be had.
bool prepareSignalState(PendingBreak& pendingBreak, int ttyFd) {
    termios savedTermios{};
    tcgetattr(ttyFd, &savedTermios);
    int wakePipe[2];
    if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    signalState.pendingBreak = &pendingBreak;
    signalState.ttyFd = ttyFd;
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
SCREEN* startCurses(const char* term, std::FILE* output, const SavedSignalActions& oldActions) {
    use_tioctl(TRUE);  // the size from the terminal itself, ahead of LINES and COLUMNS
    SCREEN* cursesScreen = newterm(nullptr, output, stdin);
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
    // Left open for the rest of the process: the signal handlers may write to it until its end.
    const std::optional<DrawingTerminal> terminal = openDrawingTerminal();
    if (!terminal) {
        terminalHostExists.store(false);
        return nullptr;
    }
    std::setlocale(LC_CTYPE, "");
    if (!prepareSignalState(pendingBreak, terminal->fd)) {
        closeDrawingTerminal(*terminal);
        terminalHostExists.store(false);
        return nullptr;
    }
    // Ours before ncurses starts, so that it installs none of its own.
    const SavedSignalActions oldActions = takeOverTerminalSignals();
    SCREEN* cursesScreen = startCurses(term, terminal->file, oldActions);
    if (cursesScreen == nullptr) {
        closeDrawingTerminal(*terminal);
        return nullptr;
    }
    recordHandBack();
    detectRealTones();
    setTerminalModes();
    return hostOverStartedTerminal(cursesScreen, oldActions);
}

}  // namespace brisalven

#include <curses.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/terminal/terminal_host.h"
#ifdef __linux__
#include <linux/kd.h>
#endif

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/terminal/curses_host.h"
#include "platform/terminal/painter.h"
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

// The plain text screen instead, with the cause on standard error.
void tellFallback(const char* what, int errorNumber) {
    std::fprintf(stderr, "brisalven: %s: %s; plain text screen\n", what,
                 std::strerror(errorNumber));
}

// The device of the terminal open on `fd`, the real one behind /dev/tty too; 0 where the system
// does not tell it.
unsigned int terminalDevice(int fd) {
    unsigned int device = 0;
#ifdef TIOCGDEV
    if (::ioctl(fd, TIOCGDEV, &device) != 0) device = 0;
#else
    (void)fd;
#endif
    return device;
}

// Whether `fd` is the terminal of standard input; where the system does not tell which terminal
// is which, any terminal is taken for it.
bool isKeysTerminal(int fd) {
    if (!::isatty(fd)) return false;
    const unsigned int device = terminalDevice(fd);
    const unsigned int keys = terminalDevice(STDIN_FILENO);
    return device == 0 || keys == 0 || device == keys;
}

// The terminal to draw on, the one the keys are typed on, whose modes the run takes: standard
// output, or, when it goes elsewhere (a file, a pipe, another terminal), the controlling
// terminal, as dialog and fzf do. Nothing when that is not standard input's either.
struct DrawingTerminal {
    int fd = -1;
    std::FILE* file = nullptr;
};

std::optional<DrawingTerminal> openDrawingTerminal() {
    if (standardOutputIsKeysTerminal()) return DrawingTerminal{STDOUT_FILENO, stdout};
    std::FILE* file = openKeysControllingTerminal();
    if (file == nullptr) return std::nullopt;
    return DrawingTerminal{::fileno(file), file};
}

void closeDrawingTerminal(const DrawingTerminal& terminal) {
    if (terminal.file != stdout) std::fclose(terminal.file);
}

// The state the signal handlers share, fresh for this run: the terminal's modes as they are now
// and a wake pipe. False, after the notice, when either cannot be had: a terminal whose modes
// cannot be read could not be given them back.
bool prepareSignalState(PendingBreak& pendingBreak, int ttyFd) {
    termios savedTermios{};
    if (tcgetattr(ttyFd, &savedTermios) != 0) {
        tellFallback("cannot read the terminal's modes", errno);
        return false;
    }
    int wakePipe[2];
    if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        tellFallback("cannot make the signal pipe", errno);
        return false;
    }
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

// Why newterm failed: ncurses leaves only the error of its last try in errno (ENOENT, where no
// file could be opened at all), so the causes are asked again. Zero when terminfo has no entry.
int newtermFailure(const char* term) {
    const int probe = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (probe < 0) return errno;  // no descriptor left, say
    ::close(probe);
    if (!terminfoHasEntry(term)) return 0;
    return ENOMEM;  // the entry is there, and so were the files: the screens could not be had
}

// newterm, on a screen of the clamped size (cursesSizeOf): it would size its screens by the
// terminal, and a terminal may say 65535 x 65535. The size goes through LINES and COLUMNS,
// put back after; a size the terminal does not tell is left to terminfo, as before.
SCREEN* newtermOfClampedSize(const DrawingTerminal& terminal) {
    const TerminalSize size = cursesSizeOf(currentTerminalSize(terminal.fd));
    const char* const names[] = {"LINES", "COLUMNS"};
    const int values[] = {size.rows, size.columns};
    std::optional<std::string> saved[2];
    for (std::size_t i = 0; i < 2; ++i) {
        if (const char* value = std::getenv(names[i])) saved[i] = value;
        if (values[i] > 0) {
            ::setenv(names[i], std::to_string(values[i]).c_str(), 1);
        } else {
            ::unsetenv(names[i]);
        }
    }
    use_env(TRUE);
    use_tioctl(FALSE);  // LINES and COLUMNS ahead of the terminal's own size
    SCREEN* cursesScreen = newterm(nullptr, terminal.file, stdin);
    for (std::size_t i = 0; i < 2; ++i) {
        if (saved[i]) {
            ::setenv(names[i], saved[i]->c_str(), 1);
        } else {
            ::unsetenv(names[i]);
        }
    }
    return cursesScreen;
}

// ncurses on the terminal; nothing, after a notice with its cause, when it cannot be started
// there or the terminal cannot place the cursor.
SCREEN* startCurses(const char* term, const DrawingTerminal& terminal,
                    const SavedSignalActions& oldActions) {
    SCREEN* cursesScreen = newtermOfClampedSize(terminal);
    if (cursesScreen == nullptr) {
        const int errorNumber = newtermFailure(term);
        abandonStart(oldActions);
        if (errorNumber == 0) {
            std::fprintf(stderr, "brisalven: TERM '%s' is unknown to terminfo; plain text screen\n",
                         term);
        } else {
            tellFallback("cannot start the terminal", errorNumber);
        }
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
    curs_set(0);
    leaveok(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    // No flow control (Ctrl+S and Ctrl+Q are keys here) and no literal-next; on the terminal
    // whose modes were saved, to be given them back.
    termios modes{};
    if (tcgetattr(signalState.ttyFd, &modes) == 0) {
        modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
        modes.c_lflag &= ~static_cast<tcflag_t>(IEXTEN);
        // Ctrl+\ is the editor's cursor-right (code 28), not SIGQUIT; a SIGQUIT sent still
        // ends it.
        modes.c_cc[VQUIT] = _POSIX_VDISABLE;
        tcsetattr(signalState.ttyFd, TCSADRAIN, &modes);
    }
    def_prog_mode();
}

}  // namespace

bool standardOutputIsKeysTerminal() {
    return isKeysTerminal(STDOUT_FILENO);
}

std::FILE* openKeysControllingTerminal() {
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "w");
    if (file == nullptr) {
        ::close(fd);
    } else if (!isKeysTerminal(fd)) {
        std::fclose(file);
        file = nullptr;
    }
    return file;
}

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
    SCREEN* cursesScreen = startCurses(term, *terminal, oldActions);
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

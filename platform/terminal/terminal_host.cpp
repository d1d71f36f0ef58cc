#include "platform/terminal/terminal_host.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/kd.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "console/screen.h"
#include "platform/common/cp437.h"
#include "platform/terminal/terminal_keys.h"

namespace brisalven {
namespace {

constexpr int MinimumRows = 24;
constexpr int MinimumColumns = 80;
constexpr int EscDelayMs = 25;
constexpr std::string_view SmallTerminalNotice =
    "Please make the terminal at least 80 columns wide and 24 rows high.";

// What the signal handlers share with the host. Handlers only read the fixed parts and store
// atomics, and write() to the terminal or the wake pipe.
struct SignalShared {
    PendingBreak* pendingBreak = nullptr;
    int ttyFd = STDOUT_FILENO;
    int wakeRead = -1;
    int wakeWrite = -1;
    bool realTones = false;

    termios savedTermios{};

    // The terminal's own modes again: attributes off, cursor normal and of its own shape,
    // keypad off. Fixed at the start.
    std::array<char, 256> handBack{};
    std::size_t handBackLength = 0;

    // What a signal that ends the run writes after the hand-back, so that the last screen stays
    // above the shell's prompt: the screen's rows again, after leaving the alternate screen; or,
    // without one, the move to the row below the cursor. Two buffers, so that a handler always
    // reads a whole one.
    struct LastScreen {
        std::array<char, 32768> bytes{};
        std::size_t length = 0;
    };
    std::array<LastScreen, 2> lastScreen{};
    std::atomic<int> lastScreenIndex{0};

    // The terminal is the shell's again: from a suspension to the first update after it, and
    // after the hand-back at the end. A signal that ends the run then leaves it alone.
    std::atomic<bool> handedBack{false};

    std::atomic<bool> resized{false};
    std::atomic<bool> continued{false};
    std::atomic<bool> suspendRequested{false};

    // Who writes to the terminal: nobody, the main thread (ncurses), or a bell. A bell that
    // finds ncurses writing stays pending and is written when ncurses is done, never in the
    // middle of an escape sequence.
    enum Writer { Nobody, Curses, Bell };
    std::atomic<int> writer{Nobody};
    std::atomic<bool> bellPending{false};
};

SignalShared shared;
std::atomic<bool> hostExists{false};

static_assert(std::atomic<int>::is_always_lock_free);

void writeAll(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        ssize_t written = ::write(fd, bytes, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
}

// A capability's bytes without its padding ("$<5>", a delay that tputs would turn into a pause
// and that terminals today do not need), which would otherwise show as text.
std::string withoutPadding(const char* value) {
    std::string bytes;
    if (value == nullptr) return bytes;
    const std::string_view text(value);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "$<") == 0) {
            std::size_t end = i + 2;
            bool digits = false;
            while (end < text.size() &&
                   (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.')) {
                digits = true;
                ++end;
            }
            while (end < text.size() && (text[end] == '*' || text[end] == '/')) ++end;
            if (digits && end < text.size() && text[end] == '>') {
                i = end;
                continue;
            }
        }
        bytes += text[i];
    }
    return bytes;
}

// Straight to the terminal, in order with what ncurses has written: ncurses's putp would go
// through stdio's buffer instead.
void writeCapability(const char* value) {
    const std::string bytes = withoutPadding(value);
    writeAll(shared.ttyFd, bytes.data(), bytes.size());
}

void wake() {
    int savedErrno = errno;
    char byte = 1;
    [[maybe_unused]] ssize_t ignored = ::write(shared.wakeWrite, &byte, 1);
    errno = savedErrno;
}

void writePendingBells() {
    while (shared.bellPending.load()) {
        int expected = SignalShared::Nobody;
        if (!shared.writer.compare_exchange_strong(expected, SignalShared::Bell)) return;
        if (shared.bellPending.exchange(false)) writeAll(shared.ttyFd, "\a", 1);
        shared.writer.store(SignalShared::Nobody);
    }
}

void ringBell() {
    int savedErrno = errno;
    shared.bellPending.store(true);
    writePendingBells();
    errno = savedErrno;
}

void speakerOff() {
#ifdef __linux__
    if (shared.realTones) {
        int savedErrno = errno;
        ::ioctl(shared.ttyFd, KIOCSOUND, 0);
        errno = savedErrno;
    }
#endif
}

// Holds the terminal for ncurses while it writes.
class CursesOutput {
  public:
    CursesOutput() {
        for (;;) {
            int expected = SignalShared::Nobody;
            if (shared.writer.compare_exchange_weak(expected, SignalShared::Curses)) return;
            sched_yield();
        }
    }
    ~CursesOutput() {
        shared.writer.store(SignalShared::Nobody);
        writePendingBells();
    }
    CursesOutput(const CursesOutput&) = delete;
    CursesOutput& operator=(const CursesOutput&) = delete;
};

void handBackTerminal() {
    writeAll(shared.ttyFd, shared.handBack.data(), shared.handBackLength);
    const SignalShared::LastScreen& last = shared.lastScreen[shared.lastScreenIndex.load()];
    writeAll(shared.ttyFd, last.bytes.data(), last.length);
    tcsetattr(shared.ttyFd, TCSADRAIN, &shared.savedTermios);
}

extern "C" void onTerminalBreakSignal(int) {
    speakerOff();
    if (shared.pendingBreak != nullptr) shared.pendingBreak->raise();
    wake();
}

extern "C" void onTerminalResizeSignal(int) {
    shared.resized.store(true);
    wake();
}

extern "C" void onTerminalSuspendSignal(int) {
    shared.suspendRequested.store(true);
    wake();
}

extern "C" void onTerminalContinueSignal(int) {
    shared.continued.store(true);
    wake();
}

extern "C" void onTerminalEndingSignal(int signalNumber) {
    speakerOff();
    if (!shared.handedBack.load()) {
        handBackTerminal();
    } else if (::tcgetpgrp(shared.ttyFd) == ::getpgrp()) {
        // Brought back to the front but not yet redrawn: the modes may be ours already, the
        // screen is still the shell's. (From the background, tcsetattr would stop the run.)
        tcsetattr(shared.ttyFd, TCSADRAIN, &shared.savedTermios);
    }
    // The signal's own end, so that the status tells it (128 plus its number).
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

constexpr int TakenSignals[] = {SIGINT, SIGWINCH, SIGTSTP, SIGCONT, SIGTERM, SIGHUP, SIGQUIT};

void (*handlerOf(int signalNumber))(int) {
    switch (signalNumber) {
        case SIGINT:
            return onTerminalBreakSignal;
        case SIGWINCH:
            return onTerminalResizeSignal;
        case SIGTSTP:
            return onTerminalSuspendSignal;
        case SIGCONT:
            return onTerminalContinueSignal;
        default:
            return onTerminalEndingSignal;
    }
}

// A terminfo string capability, or nothing when the terminal lacks it.
const char* capability(const char* name) {
    char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return nullptr;
    return value;
}

int keyCodeOf(const char* name) {
    const char* sequence = capability(name);
    if (sequence == nullptr) return -1;
    int code = key_defined(sequence);
    return code > 0 ? code : -1;
}

// Curses colour numbers of the PC palette's first eight colours.
constexpr short CursesColorOfPc[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                      COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

class TerminalHost final : public Host {
  public:
    TerminalHost(SCREEN* cursesScreen, std::array<struct sigaction, 7> old)
        : cursesScreen_(cursesScreen), oldActions_(old) {
        utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
        modified_.ctrlLeft = keyCodeOf("kLFT5");
        modified_.ctrlRight = keyCodeOf("kRIT5");
        modified_.ctrlHome = keyCodeOf("kHOM5");
        modified_.ctrlEnd = keyCodeOf("kEND5");
        modified_.ctrlPageDown = keyCodeOf("kNXT5");
        alternateScreen_ = capability("smcup") != nullptr && capability("rmcup") != nullptr;
        cursorStyle_ = capability("Ss");
        cursorStyleReset_ = capability("Se");
        if (cursorStyleReset_ == nullptr) cursorStyle_ = nullptr;
        if (has_colors()) {
            start_color();
            colors16_ = COLORS >= 16;
            colorPairs_ = COLOR_PAIRS;
        }
        screen_.cursorVisible = false;
    }

    ~TerminalHost() override {
        if (!ended_) handBack();
        hostExists.store(false);
    }

    std::optional<Key> waitKey(const PendingBreak& pendingBreak) override {
        for (;;) {
            if (pendingBreak.isPending()) return std::nullopt;
            if (ended_) return characterKey(BreakCode);
            serviceSignals();
            if (keyAhead_) {
                Key key = *keyAhead_;
                keyAhead_.reset();
                return key;
            }
            if (std::optional<Key> key = readKey()) return key;
            if (inputEnded_) return characterKey(BreakCode);
            pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {shared.wakeRead, POLLIN, 0}};
            int ready = ::poll(fds, 2, -1);
            if (ready < 0) continue;  // a signal: look at what it brought
            if (fds[1].revents & POLLIN) drainWakePipe();
            // A terminal that has gone away stays readable, with nothing to read; what was typed
            // before is still read first.
            if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) inputEnded_ = true;
        }
    }

    bool keyWaiting() override {
        if (keyAhead_) return true;
        if (ended_) return false;
        keyAhead_ = readKey();
        return keyAhead_.has_value();
    }

    void present(Screen& screen) override {
        if (ended_) return;
        remember(screen);
        serviceSignals();
        draw();
    }

    void endRun(Screen& screen) override {
        if (ended_) return;
        remember(screen);
        draw();
        handBack();
    }

    void toneOn(int frequencyHz) override {
#ifdef __linux__
        if (shared.realTones) {
            if (frequencyHz <= 0) return speakerOff();
            int savedErrno = errno;
            ::ioctl(shared.ttyFd, KIOCSOUND, 1193180 / std::clamp(frequencyHz, 19, 1193180));
            errno = savedErrno;
            return;
        }
#endif
        (void)frequencyHz;
        ringBell();
    }

    void toneOff() override {
        speakerOff();
    }

  private:
    // A copy of what to show; the rows that scrolled off are taken and dropped, as a terminal
    // keeps no transcript.
    void remember(Screen& screen) {
        screen.scrolledOffRows.clear();
        screen_.cells = screen.cells;
        screen_.width = screen.width;
        screen_.cursor = screen.cursor;
        screen_.cursorVisible = screen.cursorVisible;
        screen_.insertCursor = screen.insertCursor;
        screen_.textColor = screen.textColor;
    }

    // Suspension, resizing and continuing, which the handlers only note.
    void serviceSignals() {
        if (shared.suspendRequested.exchange(false)) suspend();
        bool redraw = shared.continued.exchange(false);
        if (shared.resized.exchange(false)) {
            winsize size{};
            if (::ioctl(shared.ttyFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 &&
                size.ws_col > 0) {
                CursesOutput output;
                resize_term(size.ws_row, size.ws_col);
            }
            redraw = true;
        }
        if (redraw) {
            {
                CursesOutput output;
                werase(stdscr);
                clearok(curscr, TRUE);
            }
            drawnValid_ = false;
            draw();
        }
    }

    void suspend() {
        {
            CursesOutput output;
            if (cursorStyle_ != nullptr && shape_ != 0) writeCapability(cursorStyleReset_);
            shape_ = 0;
            endwin();
            shared.handedBack.store(true);
        }
        struct sigaction stop {};
        stop.sa_handler = SIG_DFL;
        sigemptyset(&stop.sa_mask);
        struct sigaction ours {};
        sigaction(SIGTSTP, &stop, &ours);
        std::raise(SIGTSTP);
        sigaction(SIGTSTP, &ours, nullptr);
        // Continued in the background (bg, or the SIGCONT of a kill): the terminal's modes again
        // stop the run (SIGTTOU) until it is in the foreground, before anything is written to the
        // shell's screen.
        reset_prog_mode();
        shared.continued.store(true);  // redraw whether or not SIGCONT was seen yet
        visible_ = -1;
    }

    void drainWakePipe() {
        char bytes[64];
        while (::read(shared.wakeRead, bytes, sizeof bytes) > 0) {
        }
    }

    std::optional<TerminalInput> readInput() {
        CursesOutput output;
        wtimeout(stdscr, 0);
        wint_t value = 0;
        int status = wget_wch(stdscr, &value);
        if (status == ERR) return std::nullopt;
        return TerminalInput{status == KEY_CODE_YES, static_cast<int>(value)};
    }

    // The next key if one was typed; waits only for the rest of an escape sequence.
    std::optional<Key> readKey() {
        for (;;) {
            std::optional<TerminalInput> input = readInput();
            if (!input) return std::nullopt;
            if (!input->isKeyCode && input->value == EscCode) return keyAfterEsc();
            if (std::optional<Key> key = pcKeyOf(*input, modified_)) return key;
        }
    }

    // Esc alone, or Alt with the key that came with it at once.
    Key keyAfterEsc() {
        std::optional<TerminalInput> next = readInput();
        if (next && (next->isKeyCode || (next->value >= 32 && next->value != DeleteCode))) {
            if (std::optional<Key> key = pcKeyOf(*next, modified_, true)) return *key;
        } else if (next) {
            CursesOutput output;
            unget_wch(static_cast<wchar_t>(next->value));
        }
        return characterKey(EscCode);
    }

    short pairOf(int foreground, int background) {
        int index = foreground * 8 + background;
        if (pairs_[index] == 0 && nextPair_ < colorPairs_) {
            short pair = static_cast<short>(nextPair_++);
            init_pair(pair, static_cast<short>(foreground), static_cast<short>(background));
            pairs_[index] = pair;
        }
        return pairs_[index];
    }

    // The curses attributes and colour pair of a cell colour. Pair 0 is the colour text is
    // written in now (see useNormalColor).
    void attributesOf(CellColor color, attr_t& attributes, short& pair) {
        const int foreground = color & 15;
        const int background = (color >> 4) & 7;
        attributes = (color & 128) ? A_BLINK : A_NORMAL;
        pair = 0;
        if (colorPairs_ == 0) {
            if (background != 0) attributes |= A_REVERSE;
            if (foreground >= 8) attributes |= A_BOLD;
            return;
        }
        int cursesForeground = CursesColorOfPc[foreground & 7];
        if (foreground >= 8) {
            if (colors16_) {
                cursesForeground += 8;
            } else {
                attributes |= A_BOLD;
            }
        }
        const int cursesBackground = CursesColorOfPc[background];
        pair = cursesForeground == normalForeground_ && cursesBackground == normalBackground_
                   ? 0
                   : pairOf(cursesForeground, cursesBackground);
    }

    // ncurses puts the terminal back to pair 0 without attributes after every update, and so
    // would switch colours twice around each typed character unless pair 0 is the colour of
    // the text being typed.
    void useNormalColor(CellColor color) {
        if (colorPairs_ == 0) return;
        const int foreground = color & 15;
        int cursesForeground = CursesColorOfPc[foreground & 7];
        if (foreground >= 8 && colors16_) cursesForeground += 8;
        const int cursesBackground = CursesColorOfPc[(color >> 4) & 7];
        if (cursesForeground == normalForeground_ && cursesBackground == normalBackground_) return;
        assume_default_colors(cursesForeground, cursesBackground);
        normalForeground_ = cursesForeground;
        normalBackground_ = cursesBackground;
        drawnValid_ = false;
    }

    void drawCell(int row, int column, const Cell& cell) {
        attr_t attributes;
        short pair;
        attributesOf(cell.color, attributes, pair);
        if (utf8_) {
            wchar_t glyph[2] = {static_cast<wchar_t>(cp437CodePoint(cell.code)), 0};
            cchar_t character;
            setcchar(&character, glyph, attributes, pair, nullptr);
            mvwadd_wch(stdscr, row, column, &character);
        } else {
            chtype character = static_cast<unsigned char>(cp437Ascii(cell.code));
            mvwaddch(stdscr, row, column, character | attributes | COLOR_PAIR(pair));
        }
    }

    void draw() {
        const int terminalRows = LINES;
        const int terminalColumns = COLS;
        const bool small = terminalRows < MinimumRows || terminalColumns < MinimumColumns;
        const int shownRows =
            small ? std::max(terminalRows - 1, 0) : std::min(terminalRows, ScreenRows);
        const int shownColumns = std::min(terminalColumns, screen_.width);
        const int cursorRow = std::clamp(screen_.cursor.row - 1, 0, std::max(shownRows - 1, 0));
        const int cursorColumn = std::clamp(screen_.cursor.column - 1, 0, shownColumns - 1);
        const int visible = screen_.cursorVisible ? (screen_.insertCursor ? 2 : 1) : 0;
        {
            CursesOutput output;
            useNormalColor(screen_.textColor);
            // Only the cells changed since the last update are handed to ncurses, which then
            // works out the least output for them.
            for (int row = 0; row < shownRows; ++row) {
                for (int column = 0; column < shownColumns; ++column) {
                    const Cell& cell = screen_.cells[row][column];
                    if (drawnValid_ && drawn_[row][column] == cell) continue;
                    drawCell(row, column, cell);
                    drawn_[row][column] = cell;
                }
            }
            drawnValid_ = true;
            if (small && terminalRows > 0) {
                wattrset(stdscr, A_REVERSE);
                mvwaddnstr(stdscr, terminalRows - 1, 0, SmallTerminalNotice.data(),
                           std::min<int>(terminalColumns - 1, SmallTerminalNotice.size()));
                wattrset(stdscr, A_NORMAL);
                wclrtoeol(stdscr);
            }
            wmove(stdscr, cursorRow, cursorColumn);
            if (visible == 0 && visible_ != 0) curs_set(0);
            if (visible != 0 && cursorStyle_ != nullptr && shape_ != visible) {
                // The PC's cursors: an underline, a block while inserting.
                writeCapability(tiparm(cursorStyle_, visible == 2 ? 2 : 4));
                shape_ = visible;
            }
            wnoutrefresh(stdscr);
            doupdate();
            shared.handedBack.store(false);
            if (visible != 0 && visible_ != visible) {
                curs_set(cursorStyle_ != nullptr ? 1 : visible);
            }
            visible_ = visible;
        }
        publishLastScreen();
    }

    // The rows down to the cursor as text in their colours, for the normal screen after the
    // alternate one; without an alternate screen, the move to the row below the cursor.
    std::string lastScreenText(bool cursorToItsColumn) {
        const int terminalRows = std::max(LINES, 1);
        const int terminalColumns = std::max(COLS, 1);
        const int cursorRow = std::clamp(screen_.cursor.row, 1, ScreenRows);
        std::string text;
        if (!alternateScreen_) {
            const char* cursorAddress = capability("cup");
            if (cursorAddress == nullptr) return text;
            if (cursorToItsColumn) {
                return withoutPadding(
                    tiparm(cursorAddress, std::min(cursorRow, terminalRows) - 1,
                           std::clamp(screen_.cursor.column, 1, terminalColumns) - 1));
            }
            if (cursorRow < terminalRows) {
                return withoutPadding(tiparm(cursorAddress, cursorRow, 0));
            }
            text = withoutPadding(tiparm(cursorAddress, terminalRows - 1, 0));
            return text + "\r\n";
        }
        const int shownRows = std::min(terminalRows, ScreenRows);
        const int shownColumns = std::min(terminalColumns, screen_.width);
        auto blank = [](const Cell& cell) {
            return (cell.code == ' ' || cell.code == 0 || cell.code == 255) &&
                   (cell.color & 0x70) == 0;
        };
        int lastRow = std::min(cursorRow - 1, shownRows);
        for (int row = lastRow + 1; row <= shownRows; ++row) {
            const ScreenRow& cells = screen_.cells[row - 1];
            if (!std::all_of(cells.begin(), cells.begin() + shownColumns, blank)) lastRow = row;
        }
        const std::string reset = withoutPadding(capability("sgr0"));
        for (int row = 1; row <= lastRow; ++row) {
            const ScreenRow& cells = screen_.cells[row - 1];
            int length = shownColumns;
            while (length > 0 && blank(cells[length - 1])) --length;
            int color = -1;
            for (int column = 0; column < length; ++column) {
                if (cells[column].color != color) {
                    color = cells[column].color;
                    text += colorSequence(static_cast<CellColor>(color));
                }
                text += utf8_ ? std::string(cp437Utf8(cells[column].code))
                              : std::string(1, cp437Ascii(cells[column].code));
            }
            if (color != -1) text += reset;
            text += "\r\n";
        }
        if (cursorToItsColumn && screen_.cursor.column > 1) {
            if (const char* right = capability("cuf")) {
                text += withoutPadding(
                    tiparm(right, std::min(screen_.cursor.column, terminalColumns) - 1));
            }
        }
        return text;
    }

    // The escape sequence that gives later text a cell colour, from plain attributes.
    std::string colorSequence(CellColor color) {
        std::string sequence;
        auto add = [&](const char* name) { sequence += withoutPadding(capability(name)); };
        const int foreground = color & 15;
        const int background = (color >> 4) & 7;
        add("sgr0");
        if (color & 128) add("blink");
        if (colorPairs_ == 0) {
            if (background != 0) add("rev");
            if (foreground >= 8) add("bold");
            return sequence;
        }
        int cursesForeground = CursesColorOfPc[foreground & 7];
        if (foreground >= 8) {
            if (colors16_) {
                cursesForeground += 8;
            } else {
                add("bold");
            }
        }
        if (const char* setForeground = capability("setaf")) {
            sequence += withoutPadding(tiparm(setForeground, cursesForeground));
        }
        if (const char* setBackground = capability("setab")) {
            sequence += withoutPadding(tiparm(setBackground, CursesColorOfPc[background]));
        }
        return sequence;
    }

    void publishLastScreen() {
        std::string text = lastScreenText(false);
        int index = 1 - shared.lastScreenIndex.load();
        SignalShared::LastScreen& last = shared.lastScreen[index];
        if (text.size() > last.bytes.size()) text.resize(last.bytes.size());
        std::memcpy(last.bytes.data(), text.data(), text.size());
        last.length = text.size();
        shared.lastScreenIndex.store(index);
    }

    // The terminal's modes back as they were, the last screen left standing above the
    // cursor, the signals as they were.
    void handBack() {
        ended_ = true;
        speakerOff();
        const std::string lastScreen = lastScreenText(true);
        {
            CursesOutput output;
            if (cursorStyle_ != nullptr && shape_ != 0) writeCapability(cursorStyleReset_);
            endwin();
            // endwin leaves the alternate screen, or the cursor at the bottom of this one; the
            // last screen belongs above the prompt.
            writeAll(shared.ttyFd, lastScreen.data(), lastScreen.size());
            tcsetattr(shared.ttyFd, TCSADRAIN, &shared.savedTermios);
            shared.handedBack.store(true);
        }
        for (std::size_t i = 0; i < std::size(TakenSignals); ++i) {
            sigaction(TakenSignals[i], &oldActions_[i], nullptr);
        }
        delscreen(cursesScreen_);
        cursesScreen_ = nullptr;
        ::close(shared.wakeRead);
        ::close(shared.wakeWrite);
        shared.wakeRead = shared.wakeWrite = -1;
        shared.pendingBreak = nullptr;
    }

    SCREEN* cursesScreen_;
    std::array<struct sigaction, 7> oldActions_;
    Screen screen_;
    ModifiedKeyCodes modified_;
    bool utf8_ = false;
    bool alternateScreen_ = false;
    bool colors16_ = false;
    int colorPairs_ = 0;
    int nextPair_ = 1;
    std::array<short, 16 * 8> pairs_{};
    int normalForeground_ = -2;  // the colours of pair 0; -2 before the first update
    int normalBackground_ = -2;
    std::array<ScreenRow, ScreenRows> drawn_{};  // the cells as last handed to ncurses
    bool drawnValid_ = false;
    const char* cursorStyle_ = nullptr;
    const char* cursorStyleReset_ = nullptr;
    int shape_ = 0;     // the cursor style set: 0 the terminal's own, 1 underline, 2 block
    int visible_ = -1;  // the cursor as last shown: 0 hidden, 1 normal, 2 insert; -1 unknown
    std::optional<Key> keyAhead_;
    bool inputEnded_ = false;
    bool ended_ = false;
};

// The arrows, Home and End as terminals send them in either cursor-key mode, whichever the
// terminfo entry names.
void defineAlternateKeys() {
    static constexpr struct {
        const char* sequence;
        int keyCode;
    } alternates[] = {
        {"\033[A", KEY_UP},    {"\033[B", KEY_DOWN}, {"\033[C", KEY_RIGHT}, {"\033[D", KEY_LEFT},
        {"\033OA", KEY_UP},    {"\033OB", KEY_DOWN}, {"\033OC", KEY_RIGHT}, {"\033OD", KEY_LEFT},
        {"\033[H", KEY_HOME},  {"\033[F", KEY_END},  {"\033OH", KEY_HOME},  {"\033OF", KEY_END},
        {"\033[1~", KEY_HOME}, {"\033[4~", KEY_END}, {"\033[7~", KEY_HOME}, {"\033[8~", KEY_END},
    };
    for (const auto& alternate : alternates) {
        if (key_defined(alternate.sequence) == 0) define_key(alternate.sequence, alternate.keyCode);
    }
}

void appendCapability(std::string& bytes, const char* name) {
    bytes += withoutPadding(capability(name));
}

}  // namespace

std::unique_ptr<Host> makeTerminalHost(PendingBreak& pendingBreak) {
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
    if (hostExists.exchange(true)) return nullptr;

    std::setlocale(LC_CTYPE, "");
    termios savedTermios{};
    tcgetattr(STDOUT_FILENO, &savedTermios);

    int wakePipe[2];
    if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        hostExists.store(false);
        return nullptr;
    }
    shared.pendingBreak = &pendingBreak;
    shared.ttyFd = STDOUT_FILENO;
    shared.wakeRead = wakePipe[0];
    shared.wakeWrite = wakePipe[1];
    shared.savedTermios = savedTermios;
    shared.handedBack = shared.resized = shared.continued = shared.suspendRequested = false;
    shared.bellPending = false;
    shared.lastScreenIndex = 0;
    shared.lastScreen[0].length = 0;

    // Ours before ncurses starts, so that it installs none of its own.
    std::array<struct sigaction, 7> oldActions{};
    for (std::size_t i = 0; i < std::size(TakenSignals); ++i) {
        struct sigaction action {};
        action.sa_handler = handlerOf(TakenSignals[i]);
        sigemptyset(&action.sa_mask);
        for (int blocked : TakenSignals) sigaddset(&action.sa_mask, blocked);
        action.sa_flags =
            TakenSignals[i] == SIGWINCH || TakenSignals[i] == SIGCONT ? SA_RESTART : 0;
        sigaction(TakenSignals[i], &action, &oldActions[i]);
    }
    auto restoreSignals = [&] {
        for (std::size_t i = 0; i < std::size(TakenSignals); ++i) {
            sigaction(TakenSignals[i], &oldActions[i], nullptr);
        }
        ::close(wakePipe[0]);
        ::close(wakePipe[1]);
        shared.pendingBreak = nullptr;
        hostExists.store(false);
    };

    use_tioctl(TRUE);  // the size from the terminal itself, ahead of LINES and COLUMNS
    SCREEN* cursesScreen = nullptr;
    {
        CursesOutput output;
        cursesScreen = newterm(nullptr, stdout, stdin);
    }
    if (cursesScreen == nullptr) {
        restoreSignals();
        std::fprintf(stderr, "brisalven: TERM '%s' is unknown to terminfo; plain text screen\n",
                     term);
        return nullptr;
    }
    if (capability("cup") == nullptr) {
        endwin();
        delscreen(cursesScreen);
        restoreSignals();
        std::fprintf(stderr, "brisalven: TERM '%s' cannot place the cursor; plain text screen\n",
                     term);
        return nullptr;
    }

    std::string handBack;
    appendCapability(handBack, "sgr0");
    appendCapability(handBack, "cnorm");
    if (capability("Ss") != nullptr) appendCapability(handBack, "Se");
    appendCapability(handBack, "rmkx");
    appendCapability(handBack, "rmcup");
    if (handBack.size() > shared.handBack.size()) handBack.clear();
    std::memcpy(shared.handBack.data(), handBack.data(), handBack.size());
    shared.handBackLength = handBack.size();

#ifdef __linux__
    shared.realTones = ::ioctl(shared.ttyFd, KIOCSOUND, 0) == 0;
#endif

    {
        CursesOutput output;
        cbreak();
        noecho();
        nonl();
        noqiflush();
        intrflush(stdscr, FALSE);
        keypad(stdscr, TRUE);
        set_escdelay(EscDelayMs);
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
    return std::make_unique<TerminalHost>(cursesScreen, oldActions);
}

}  // namespace brisalven

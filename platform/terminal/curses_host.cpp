#include "platform/terminal/curses_host.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/kd.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "console/pc_keys.h"
#include "console/screen.h"
#include "platform/common/cp437.h"
#include "platform/common/host_clock.h"
#include "platform/common/utf8.h"
#include "platform/terminal/terminal_colors.h"
#include "platform/terminal/terminal_keys.h"
#include "platform/terminal/terminfo.h"

namespace brisalven {
namespace {

constexpr int MinimumRows = 24;
constexpr int MinimumColumns = 80;

// Too small for the whole screen: its last row then holds the notice that says so.
bool isSmallTerminal(int rows, int columns) {
    return rows < MinimumRows || columns < MinimumColumns;
}

class TerminalHost final : public Host {
  public:
    TerminalHost(SCREEN* cursesScreen, const SavedSignalActions& old)
        : cursesScreen_(cursesScreen), oldActions_(old) {
        utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
        modified_.ctrlLeft = keyCodeOf("kLFT5");
        modified_.ctrlRight = keyCodeOf("kRIT5");
        modified_.ctrlHome = keyCodeOf("kHOM5");
        modified_.ctrlEnd = keyCodeOf("kEND5");
        modified_.ctrlPageDown = keyCodeOf("kNXT5");
        alternateScreen_ = capability("smcup") != nullptr && capability("rmcup") != nullptr;
        cursorStyle_ = capability("Ss");
        cursorStyleReset_ = cursorShapeReset();
        if (cursorStyleReset_.empty()) cursorStyle_ = nullptr;
        // ncurses goes to pair 0 through the colour reset, after which a bright colour shown as
        // bold would stay without its bold; such a terminal gets no pair 0 in its cells.
        pairZeroFollowsText_ = !colorResetClearsAttributes();
        // NO_COLOR, when set and not empty: the attributes of a monochrome terminal instead.
        const char* noColor = std::getenv("NO_COLOR");
        if (has_colors() && (noColor == nullptr || *noColor == '\0')) {
            start_color();
            colorPairs_ = COLOR_PAIRS;
            if (colorPairs_ != 0) {
                colorMode_ = COLORS >= 16 ? ColorMode::SixteenColors : ColorMode::EightColors;
            }
        }
        screen_.cursorVisible = false;
    }

    ~TerminalHost() override {
        if (!ended_) handBack();
        terminalHostExists.store(false);
    }

    std::optional<Key> waitKey(const PendingBreak& pendingBreak,
                               std::optional<HostTime> deadline) override {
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
            const int timeout = pollTimeoutUntil(deadline);
            if (timeout == 0) return std::nullopt;
            pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signalState.wakeRead, POLLIN, 0}};
            int ready = ::poll(fds, 2, timeout);
            if (ready < 0) continue;  // a signal: look at what it brought
            if (fds[1].revents & POLLIN) drainWakePipe();
            // A terminal that has gone away stays readable, with nothing to read; what was typed
            // before is still read first.
            if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) endOfInput();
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
        if (onlyCursorHidden(screen)) {
            // A refused key's update, or a bell's: hiding the cursor and showing it again at
            // the next key wait would send bytes that change nothing.
            screen.scrolledOffRows.clear();
            serviceSignals();
            return;
        }
        remember(screen);
        serviceSignals();
        draw();
        endIfUnwritable();
    }

    void endRun(Screen& screen) override {
        if (ended_) return;
        remember(screen);
        draw();
        handBack();
        endIfUnwritable();
    }

    HostTime now() override { return steadyNow(); }

    // Sleeps until the deadline; the signal handlers write to the wake pipe, and a suspension
    // or a resize is seen to at once, as in the key wait.
    bool waitUntil(HostTime deadline, const PendingBreak& pendingBreak) override {
        for (;;) {
            if (pendingBreak.isPending()) return false;
            const int timeout = pollTimeoutUntil(deadline);
            if (timeout == 0) return true;
            pollfd wake{signalState.wakeRead, POLLIN, 0};
            if (::poll(&wake, 1, timeout) > 0) {
                drainWakePipe();
                serviceSignals();
            }
        }
    }

    void toneOn(Tone tone) override {
#ifdef __linux__
        if (signalState.realTones) {
            if (tone.frequencyHz <= 0) return speakerOff();
            ::ioctl(signalState.ttyFd, KIOCSOUND,
                    1193180 / std::clamp(tone.frequencyHz, 19, 1193180));
            return;
        }
#endif
        (void)tone;
        writeAll(signalState.ttyFd, "\a", 1);
    }

    void toneOff() override {
        speakerOff();
    }

    void dropTypeahead() override {
        dropTypeahead_ = true;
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

    void resetCursorShape() {
        if (cursorStyle_ != nullptr && shape_ != 0) {
            writeAll(signalState.ttyFd, cursorStyleReset_.data(), cursorStyleReset_.size());
        }
        shape_ = 0;
    }

    // The input at its end, or an error reading it, which is named on standard error once the
    // terminal is handed back. (After a hang-up or an error the read does not block.)
    void endOfInput() {
        char byte = 0;
        const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
        if (got == 1) {
            pushBack(static_cast<unsigned char>(byte));
            return;
        }
        if (got < 0 && errno == EINTR) return;
        if (got < 0) readError_ = errno;
        inputEnded_ = true;
    }

    bool onlyCursorHidden(const Screen& screen) const {
        return !screen.cursorVisible && screen_.cursorVisible && screen.cells == screen_.cells &&
               screen.width == screen_.width && screen.cursor == screen_.cursor &&
               screen.textColor == screen_.textColor;
    }

    // ncurses drops the errors of its own writes, so the terminal is asked after each update:
    // a write of nothing fails too on a terminal that can no longer be written (EIO once it
    // has gone away).
    void endIfUnwritable() {
        const int errorNumber = writeErrorNow();
        if (errorNumber == 0) return;
        if (!ended_) handBack();
        throw OutputFailed{errorNumber};
    }
    int writeErrorNow() const {
        if (::write(signalState.ttyFd, "", 0) == 0 || errno == EINTR || errno == EAGAIN) return 0;
        return errno;
    }

    // Suspension, resizing and continuing, which the handlers only note.
    void serviceSignals() {
        if (signalState.suspendRequested.exchange(false)) suspend();
        bool redraw = signalState.continued.exchange(false);
        if (signalState.resized.exchange(false)) {
            winsize size{};
            if (::ioctl(signalState.ttyFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 &&
                size.ws_col > 0) {
                resize_term(size.ws_row, size.ws_col);
            }
            redraw = true;
        }
        if (redraw) {
            werase(stdscr);
            clearok(curscr, TRUE);
            drawnValid_ = false;
            draw();
        }
    }

    void suspend() {
        resetCursorShape();
        endwin();
        signalState.handedBack.store(true);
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
        signalState.continued.store(true);  // redraw whether or not SIGCONT was seen yet
        visible_ = -1;
    }

    void drainWakePipe() {
        char bytes[64];
        while (::read(signalState.wakeRead, bytes, sizeof bytes) > 0) {
        }
    }

    // One byte or key code, waiting at most `timeoutMs` for it; ERR for none.
    int readByte(int timeoutMs) {
        wtimeout(stdscr, timeoutMs);
        return wgetch(stdscr);
    }

    void pushBack(int byteOrKeyCode) {
        ungetch(byteOrKeyCode);
    }

    // The next input, waiting at most `timeoutMs` for it. The characters are decoded here, not
    // by ncurses, which drops what it cannot decode without a word: a byte beyond ASCII in a
    // locale that is not UTF-8, and bytes that are not valid UTF-8, come as NotACharacter.
    std::optional<TerminalInput> readInput(int timeoutMs = 0) {
        const int first = readByte(timeoutMs);
        if (first == ERR) return std::nullopt;
        if (first >= KEY_MIN) return TerminalInput{true, first};
        if (first < 0x80) return TerminalInput{false, first};
        if (!utf8_) return TerminalInput{false, NotACharacter};
        std::uint8_t bytes[4] = {static_cast<std::uint8_t>(first)};
        std::size_t size = 1;
        for (;;) {
            const Utf8Character character = decodeUtf8(bytes, size);
            if (character.kind == Utf8Character::Kind::Complete) {
                return TerminalInput{false, static_cast<int>(character.codePoint)};
            }
            if (character.kind == Utf8Character::Kind::Invalid) {
                // Refused as one; what did not fit is read again as keys of its own.
                for (std::size_t i = size; i-- > std::max<std::size_t>(character.length, 1);) {
                    pushBack(bytes[i]);
                }
                return TerminalInput{false, NotACharacter};
            }
            const int next = readByte(get_escdelay());
            if (next == ERR) return TerminalInput{false, NotACharacter};
            if (next >= KEY_MIN) {
                pushBack(next);
                return TerminalInput{false, NotACharacter};
            }
            bytes[size++] = static_cast<std::uint8_t>(next);
        }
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

    // Esc alone, an escape sequence that terminfo does not name, or Alt with the key that
    // came with it at once.
    Key keyAfterEsc() {
        std::optional<TerminalInput> next = readInput();
        if (next && !next->isKeyCode && (next->value == '[' || next->value == 'O')) {
            return escapeSequenceKey(next->value);
        }
        if (next && (next->isKeyCode || (next->value >= 32 && next->value != DeleteCode))) {
            if (std::optional<Key> key = pcKeyOf(*next, modified_, true)) return *key;
        } else if (next) {
            pushBack(next->value);
        }
        return characterKey(EscCode);
    }

    // The whole sequence as one key, its bytes arriving at most the Esc delay apart; cut short,
    // it is refused once, and what cut it short is a key of its own.
    Key escapeSequenceKey(int introducer) {
        EscapeSequenceReader reader;
        reader.add(introducer);
        for (;;) {
            const int next = readByte(get_escdelay());
            if (next == ERR) return extendedKey(UnknownScanCode);
            const EscapeSequenceReader::Step step =
                next >= 0x80 ? EscapeSequenceReader::Step::Broken : reader.add(next);
            switch (step) {
                case EscapeSequenceReader::Step::More:
                    continue;
                case EscapeSequenceReader::Step::Complete:
                    if (reader.tooLong) return extendedKey(UnknownScanCode);
                    return keyOfEscapeSequence(reader.bytes);
                case EscapeSequenceReader::Step::Broken:
                    pushBack(next);
                    return extendedKey(UnknownScanCode);
            }
        }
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
        const TerminalColor shown = terminalColorOf(color, colorMode_);
        attributes = shown.blink ? A_BLINK : A_NORMAL;
        if (shown.reverse) attributes |= A_REVERSE;
        if (shown.bold) attributes |= A_BOLD;
        pair = 0;
        if (colorMode_ == ColorMode::Monochrome) return;
        if (shown.foreground != normalForeground_ || shown.background != normalBackground_) {
            pair = pairOf(shown.foreground, shown.background);
        }
    }

    // ncurses puts the terminal back to pair 0 without attributes after every update, and so
    // would switch colours twice around each typed character unless pair 0 is the colour of
    // the text being typed.
    void useNormalColor(CellColor color) {
        if (colorMode_ == ColorMode::Monochrome || !pairZeroFollowsText_) return;
        const TerminalColor shown = terminalColorOf(color, colorMode_);
        if (shown.foreground == normalForeground_ && shown.background == normalBackground_) return;
        assume_default_colors(shown.foreground, shown.background);
        normalForeground_ = shown.foreground;
        normalBackground_ = shown.background;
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
        const bool small = isSmallTerminal(terminalRows, terminalColumns);
        // The top left of the screen, and on a small terminal its last row for the notice.
        const int shownRows = std::clamp(small ? terminalRows - 1 : terminalRows, 0, ScreenRows);
        const int shownColumns = std::clamp(terminalColumns, 0, screen_.width);
        const int cursorRow = std::clamp(screen_.cursor.row - 1, 0, std::max(shownRows - 1, 0));
        const int cursorColumn =
            std::clamp(screen_.cursor.column - 1, 0, std::max(shownColumns - 1, 0));
        const int visible = screen_.cursorVisible ? (screen_.insertCursor ? 2 : 1) : 0;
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
        if (small && terminalRows > 0 && terminalColumns > 0) {
            // Short of the last column: a character there would scroll some terminals.
            const std::string_view notice = smallTerminalNotice(terminalColumns - 1);
            wattrset(stdscr, A_REVERSE);
            mvwaddnstr(stdscr, terminalRows - 1, 0, notice.data(), static_cast<int>(notice.size()));
            wattrset(stdscr, A_NORMAL);
            wclrtoeol(stdscr);
        }
        wmove(stdscr, cursorRow, cursorColumn);
        if (visible == 0 && visible_ != 0) curs_set(0);
        if (visible != 0 && cursorStyle_ != nullptr && shape_ != visible) {
            // The PC's cursors: an underline, a block while inserting.
            writeCapability(signalState.ttyFd, tiparm(cursorStyle_, visible == 2 ? 2 : 4));
            shape_ = visible;
        }
        wnoutrefresh(stdscr);
        doupdate();
        signalState.handedBack.store(false);
        if (visible != 0 && visible_ != visible) {
            curs_set(cursorStyle_ != nullptr ? 1 : visible);
        }
        visible_ = visible;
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
            // The screen stays where it is; only the small terminal's notice goes, so that
            // nothing is left of it beside or below the prompt.
            const char* clearToLineEnd = capability("el");
            if (isSmallTerminal(LINES, COLS) && clearToLineEnd != nullptr) {
                text = withoutPadding(tiparm(cursorAddress, terminalRows - 1, 0)) +
                       withoutPadding(clearToLineEnd);
            }
            if (cursorToItsColumn) {
                return text + withoutPadding(tiparm(
                                  cursorAddress, std::min(cursorRow, terminalRows) - 1,
                                  std::clamp(screen_.cursor.column, 1, terminalColumns) - 1));
            }
            if (cursorRow < terminalRows) {
                return text + withoutPadding(tiparm(cursorAddress, cursorRow, 0));
            }
            return text + withoutPadding(tiparm(cursorAddress, terminalRows - 1, 0)) + "\r\n";
        }
        const int shownRows = std::min(terminalRows, ScreenRows);
        const int shownColumns = std::min(terminalColumns, screen_.width);
        int lastRow = std::min(cursorRow - 1, shownRows);
        for (int row = lastRow + 1; row <= shownRows; ++row) {
            const ScreenRow& cells = screen_.cells[row - 1];
            if (!std::all_of(cells.begin(), cells.begin() + shownColumns, showsNothing))
                lastRow = row;
        }
        const std::string reset = withoutPadding(capability("sgr0"));
        for (int row = 1; row <= lastRow; ++row) {
            text += lastScreenRowText(
                screen_.cells[row - 1], shownColumns, utf8_,
                [this](CellColor color) { return colorSequence(color); }, reset);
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
        const TerminalColor shown = terminalColorOf(color, colorMode_);
        std::string sequence;
        appendCapability(sequence, "sgr0");
        if (shown.blink) appendCapability(sequence, "blink");
        if (shown.reverse) appendCapability(sequence, "rev");
        if (shown.bold) appendCapability(sequence, "bold");
        if (colorMode_ == ColorMode::Monochrome) return sequence;
        if (const char* setForeground = capability("setaf")) {
            sequence += withoutPadding(tiparm(setForeground, shown.foreground));
        }
        if (const char* setBackground = capability("setab")) {
            sequence += withoutPadding(tiparm(setBackground, shown.background));
        }
        return sequence;
    }

    void publishLastScreen() {
        std::string text = lastScreenText(false);
        int index = 1 - signalState.lastScreenIndex.load();
        TerminalSignalState::LastScreen& last = signalState.lastScreen[index];
        if (text.size() > last.bytes.size()) text.resize(last.bytes.size());
        std::memcpy(last.bytes.data(), text.data(), text.size());
        last.length = text.size();
        signalState.lastScreenIndex.store(index);
    }

    // The terminal's modes back as they were, the last screen left standing above the
    // cursor, the signals as they were.
    void handBack() {
        ended_ = true;
        speakerOff();
        const std::string lastScreen = lastScreenText(true);
        resetCursorShape();
        endwin();
        // endwin leaves the alternate screen, or the cursor at the bottom of this one; the
        // last screen belongs above the prompt.
        writeAll(signalState.ttyFd, lastScreen.data(), lastScreen.size());
        if (dropTypeahead_) tcflush(STDIN_FILENO, TCIFLUSH);
        tcsetattr(signalState.ttyFd, TCSADRAIN, &signalState.savedTermios);
        signalState.handedBack.store(true);
        restoreSignals(oldActions_);
        // A terminal that has gone away fails both ways; its write error alone is told, once.
        if (readError_ != 0 && writeErrorNow() == 0) {
            std::fprintf(stderr, "brisalven: cannot read the terminal: %s\n",
                         std::strerror(readError_));
        }
        delscreen(cursesScreen_);
        cursesScreen_ = nullptr;
        ::close(signalState.wakeRead);
        ::close(signalState.wakeWrite);
        signalState.wakeRead = signalState.wakeWrite = -1;
        signalState.pendingBreak = nullptr;
    }

    SCREEN* cursesScreen_;
    SavedSignalActions oldActions_;
    Screen screen_;
    ModifiedKeyCodes modified_;
    bool utf8_ = false;
    bool alternateScreen_ = false;
    ColorMode colorMode_ = ColorMode::Monochrome;
    int colorPairs_ = 0;
    bool pairZeroFollowsText_ = true;
    int nextPair_ = 1;
    std::array<short, 16 * 8> pairs_{};
    int normalForeground_ = -2;  // the colours of pair 0; -2 before the first update
    int normalBackground_ = -2;
    std::array<ScreenRow, ScreenRows> drawn_{};  // the cells as last handed to ncurses
    bool drawnValid_ = false;
    const char* cursorStyle_ = nullptr;
    std::string cursorStyleReset_;
    int shape_ = 0;     // the cursor style set: 0 the terminal's own, 1 underline, 2 block
    int visible_ = -1;  // the cursor as last shown: 0 hidden, 1 normal, 2 insert; -1 unknown
    std::optional<Key> keyAhead_;
    bool inputEnded_ = false;
    int readError_ = 0;
    bool dropTypeahead_ = false;
    bool ended_ = false;
};

}  // namespace

bool showsNothing(const Cell& cell) {
    return isBlankCell(cell) && (cell.color & 0x70) == 0;
}

std::string lastScreenRowText(const ScreenRow& cells, int columns, bool utf8,
                              const std::function<std::string(CellColor)>& colorSequence,
                              std::string_view reset) {
    std::string text;
    int length = columns;
    while (length > 0 && showsNothing(cells[length - 1])) --length;
    int color = -1;
    for (int column = 0; column < length; ++column) {
        if (cells[column].color != color) {
            color = cells[column].color;
            text += colorSequence(static_cast<CellColor>(color));
        }
        text += utf8 ? std::string(cp437Utf8(cells[column].code))
                     : std::string(1, cp437Ascii(cells[column].code));
    }
    if (color != -1) text += reset;
    return text;
}

std::string_view smallTerminalNotice(int columns) {
    static constexpr std::string_view Notices[] = {
        "Please make the terminal at least 80 columns wide and 24 rows high.",
        "Please make the terminal at least 80x24.",
        "Make the terminal at least 80x24.",
        "Needs at least 80x24.",
        "At least 80x24",
        "80x24",
    };
    for (std::string_view notice : Notices) {
        if (static_cast<int>(notice.size()) <= columns) return notice;
    }
    return {};
}

std::unique_ptr<Host> hostOverStartedTerminal(SCREEN* cursesScreen,
                                              const SavedSignalActions& oldActions) {
    return std::make_unique<TerminalHost>(cursesScreen, oldActions);
}

}  // namespace brisalven

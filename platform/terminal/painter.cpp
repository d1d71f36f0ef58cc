#include "platform/terminal/painter.h"

#include <langinfo.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/common/cp437.h"
#include "platform/common/write_all.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/terminal/terminfo.h"

namespace brisalven {
namespace {

// A row and a column beyond the screen (see cursesSizeOf).
constexpr int CursesRows = ScreenRows + 1;
constexpr int CursesColumns = MaxColumns + 1;

// DECSCUSR's steady shapes: the PC's cursors.
constexpr int SteadyBlockCursor = 2;
constexpr int SteadyUnderlineCursor = 4;

constexpr CellColor BackgroundBits = 0x70;

// Too small for the whole screen: its last row then holds the notice that says so.
bool isSmallTerminal(int rows, int columns) {
    return rows < MinimumRows || columns < MinimumColumns;
}

// The cells of a row up to its last one that shows anything.
int shownLength(const ScreenRow& cells, int columns) {
    int length = columns;
    while (length > 0 && showsNothing(cells[length - 1])) --length;
    return length;
}

}  // namespace

bool showsNothing(const Cell& cell) {
    return isBlankCell(cell) && (cell.color & BackgroundBits) == 0;
}

std::string lastScreenRowText(const ScreenRow& cells, int columns, bool utf8,
                              const std::function<std::string(CellColor)>& colorSequence,
                              std::string_view reset) {
    std::string text;
    const int length = shownLength(cells, columns);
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

TerminalSize currentTerminalSize(int fd) {
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return {};
    return {size.ws_row, size.ws_col};
}

TerminalSize cursesSizeOf(TerminalSize terminal) {
    return {std::clamp(terminal.rows, 0, CursesRows),
            std::clamp(terminal.columns, 0, CursesColumns)};
}

bool resizeCurses(TerminalSize terminal) {
    const TerminalSize size = cursesSizeOf(terminal);
    if (size.rows <= 0 || size.columns <= 0) return true;
    if (size.rows == LINES && size.columns == COLS) return true;
    return resize_term(size.rows, size.columns) == OK;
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

Painter::Painter(int ttyFd) : ttyFd_(ttyFd) {
    utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    alternateScreen_ = capability("smcup") != nullptr && capability("rmcup") != nullptr;
    cursorStyle_ = capability("Ss");
    cursorStyleReset_ = cursorShapeReset();
    if (cursorStyleReset_.empty()) cursorStyle_ = nullptr;
    // ncurses goes to pair 0 through the colour reset, after which a bright colour shown as
    // bold would stay without its bold; such a terminal gets no pair 0 in its cells.
    pairZeroFollowsText_ = !colorResetClearsAttributes();
    // NO_COLOR, when set and not empty: the attributes of a monochrome terminal instead.
    const char* noColor = std::getenv("NO_COLOR");
    if (has_colors() && (noColor == nullptr || *noColor == '\0') && start_color() == OK) {
        colorPairs_ = COLOR_PAIRS;
        if (colorPairs_ != 0) {
            colorMode_ = COLORS >= 16 ? ColorMode::SixteenColors : ColorMode::EightColors;
        }
    }
    screen_.cursorVisible = false;
}

void Painter::take(Screen& screen) {
    screen.scrolledOffRows.clear();
    screen_.cells = screen.cells;
    screen_.width = screen.width;
    screen_.cursor = screen.cursor;
    screen_.cursorVisible = screen.cursorVisible;
    screen_.insertCursor = screen.insertCursor;
    screen_.textColor = screen.textColor;
}

void Painter::repaintAll() {
    werase(stdscr);
    clearok(curscr, TRUE);
    drawnValid_ = false;
    show();
}

bool Painter::onlyCursorHidden(const Screen& screen) const {
    return !screen.cursorVisible && screen_.cursorVisible && screen.cells == screen_.cells &&
           screen.width == screen_.width && screen.cursor == screen_.cursor &&
           screen.textColor == screen_.textColor;
}

void Painter::resetCursorShape() {
    if (cursorStyle_ != nullptr && style_ != CursorStyle::TerminalOwn) {
        writeAll(ttyFd_, cursorStyleReset_.data(), cursorStyleReset_.size());
    }
    style_ = CursorStyle::TerminalOwn;
}

short Painter::pairOf(int foreground, int background) {
    const int index = foreground * Backgrounds + background;
    if (pairs_[index] == 0 && nextPair_ < colorPairs_) {
        const short pair = static_cast<short>(nextPair_);
        if (init_pair(pair, static_cast<short>(foreground), static_cast<short>(background)) == OK) {
            ++nextPair_;
            pairs_[index] = pair;
        }
    }
    return pairs_[index];
}

// The curses attributes and colour pair of a cell colour. Pair 0 is the colour text is written
// in now (see useNormalColor).
void Painter::attributesOf(CellColor color, attr_t& attributes, short& pair) {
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

// ncurses puts the terminal back to pair 0 without attributes after every update, and so would
// switch colours twice around each typed character unless pair 0 is the colour of the text
// being typed.
void Painter::useNormalColor(CellColor color) {
    if (colorMode_ == ColorMode::Monochrome || !pairZeroFollowsText_) return;
    const TerminalColor shown = terminalColorOf(color, colorMode_);
    if (shown.foreground == normalForeground_ && shown.background == normalBackground_) return;
    if (assume_default_colors(shown.foreground, shown.background) != OK) return;
    normalForeground_ = shown.foreground;
    normalBackground_ = shown.background;
    drawnValid_ = false;
}

void Painter::drawCell(int row, int column, const Cell& cell) {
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

void Painter::show() {
    const int terminalRows = LINES;
    const int terminalColumns = COLS;
    const bool small = isSmallTerminal(terminalRows, terminalColumns);
    // The top left of the screen, and on a small terminal its last row for the notice.
    const int shownRows = std::clamp(small ? terminalRows - 1 : terminalRows, 0, ScreenRows);
    const int shownColumns = std::clamp(terminalColumns, 0, screen_.width);
    const int cursorRow = std::clamp(screen_.cursor.row - 1, 0, std::max(shownRows - 1, 0));
    const int cursorColumn =
        std::clamp(screen_.cursor.column - 1, 0, std::max(shownColumns - 1, 0));
    const CursorShown shown = !screen_.cursorVisible ? CursorShown::Hidden
                              : screen_.insertCursor ? CursorShown::Insert
                                                     : CursorShown::Normal;
    useNormalColor(screen_.textColor);
    // Only the cells changed since the last update are handed to ncurses, which then works out
    // the least output for them.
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
    if (shown == CursorShown::Hidden && shown_ != CursorShown::Hidden) curs_set(0);
    // The PC's cursors: an underline, a block while inserting.
    const CursorStyle style =
        shown == CursorShown::Insert ? CursorStyle::Block : CursorStyle::Underline;
    if (shown != CursorShown::Hidden && cursorStyle_ != nullptr && style_ != style) {
        writeCapability(ttyFd_,
                        tiparm(cursorStyle_, style == CursorStyle::Block ? SteadyBlockCursor
                                                                         : SteadyUnderlineCursor));
        style_ = style;
    }
    wnoutrefresh(stdscr);
    doupdate();
    if (shown != CursorShown::Hidden && shown_ != shown)
        curs_set(cursorStyle_ != nullptr ? 1 : static_cast<int>(shown));
    shown_ = shown;
}

// The escape sequence that gives later text a cell colour, from plain attributes.
std::string Painter::colorSequence(CellColor color) const {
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

// Rows 1 to `lastRow` as text in their colours, each with its line end, so that the terminal
// scrolls where it has fewer rows.
std::string Painter::rowsText(int lastRow, int columns) const {
    const std::string reset = withoutPadding(capability("sgr0"));
    std::string text;
    const auto sequenceOf = [this](CellColor color) { return colorSequence(color); };
    for (int row = 1; row <= lastRow; ++row) {
        text += lastScreenRowText(screen_.cells[row - 1], columns, utf8_, sequenceOf, reset);
        text += "\r\n";
    }
    return text;
}

std::string Painter::lastScreenText(bool cursorToItsColumn) const {
    const int terminalRows = std::max(LINES, 1);
    const int terminalColumns = std::max(COLS, 1);
    const int cursorRow = std::clamp(screen_.cursor.row, 1, ScreenRows);
    // Down to the cursor's row and to the last row that shows anything.
    int lastRow = cursorRow - 1;
    int widest = 0;
    for (int row = 1; row <= ScreenRows; ++row) {
        const int length = shownLength(screen_.cells[row - 1], screen_.width);
        if (length > 0) lastRow = std::max(lastRow, row);
        widest = std::max(widest, length);
    }
    const char* cursorAddress = capability("cup");
    const bool small = isSmallTerminal(LINES, COLS);
    const int shownRows = small ? terminalRows - 1 : std::min(terminalRows, ScreenRows);
    const bool allShown = lastRow <= shownRows && widest <= terminalColumns;
    std::string text;
    if (!alternateScreen_ && allShown) {
        if (cursorAddress == nullptr) return text;
        // The screen stays where it is; only the small terminal's notice goes, so that nothing
        // is left of it beside or below the prompt.
        const char* clearToLineEnd = capability("el");
        if (small && clearToLineEnd != nullptr) {
            text = withoutPadding(tiparm(cursorAddress, terminalRows - 1, 0)) +
                   withoutPadding(clearToLineEnd);
        }
        if (cursorToItsColumn) {
            return text + withoutPadding(
                              tiparm(cursorAddress, std::min(cursorRow, terminalRows) - 1,
                                     std::clamp(screen_.cursor.column, 1, terminalColumns) - 1));
        }
        if (cursorRow < terminalRows) {
            return text + withoutPadding(tiparm(cursorAddress, cursorRow, 0));
        }
        return text + withoutPadding(tiparm(cursorAddress, terminalRows - 1, 0)) + "\r\n";
    }
    if (!alternateScreen_) {
        // Part of the screen was never on the terminal: all of it again, from the top.
        const char* clear = capability("clear");
        if (clear == nullptr) return text;
        text = withoutPadding(clear);
    }
    text += rowsText(lastRow, screen_.width);
    if (cursorToItsColumn && screen_.cursor.column > 1) {
        if (const char* right = capability("cuf")) {
            text +=
                withoutPadding(tiparm(right, std::min(screen_.cursor.column, terminalColumns) - 1));
        }
    }
    return text;
}

}  // namespace brisalven

#pragma once

#include <curses.h>

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "console/screen.h"
#include "platform/terminal/terminal_colors.h"

namespace brisalven {

// The terminal's own size, rows and columns; 0 where it tells none.
struct TerminalSize {
    int rows = 0;
    int columns = 0;
    friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// The smallest terminal that shows the whole screen; a smaller one gets the notice.
inline constexpr int MinimumRows = 24;
inline constexpr int MinimumColumns = 80;

// The size the terminal's driver reports for `fd`; zeros when it reports none.
TerminalSize currentTerminalSize(int fd);

// The size ncurses is given for a terminal: the terminal's own, up to the screen with a row and
// a column to spare, so that ncurses never takes a cell it draws for the terminal's last (which
// it treats apart), and so that a terminal of 65535 x 65535 costs no more than one of 81 x 26.
// A terminal as large as that or larger shows what it would show at 80 x 25.
TerminalSize cursesSizeOf(TerminalSize terminal);

// Hands ncurses the clamped size of the terminal; a size it does not tell (0) leaves ncurses's as
// it is. False when ncurses could not take it.
bool resizeCurses(TerminalSize terminal);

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

// The screen model to curses, on the curses screen that is current: the cells that changed since
// the last update with their colours, the cursor with its shape and, on a terminal too small for
// the screen, the notice on its last row. Writes that ncurses does not make (the cursor's shape)
// go to `ttyFd`. Also the text that leaves the last screen standing on the terminal's normal
// screen at the end.
class Painter {
  public:
    explicit Painter(int ttyFd);

    // Takes a copy of what to show; the rows that scrolled off are dropped, as a terminal keeps
    // no transcript.
    void take(Screen& screen);
    // Shows what was taken: the cells that changed, the notice, the cursor.
    void show();
    void paint(Screen& screen) {
        take(screen);
        show();
    }
    // Shows the last screen again, every cell of it, on a terminal whose contents are unknown
    // (resized, or brought back after a suspension).
    void repaintAll();
    // Whether the screen differs from the one shown only in its hidden cursor: a refused key's
    // update, or a bell's, whose bytes would change nothing.
    bool onlyCursorHidden(const Screen& screen) const;
    // The cursor's shape back to the terminal's own.
    void resetCursorShape();
    // After the terminal was handed over for a while: the cursor as shown is not known.
    void forgetCursor() { shown_ = CursorShown::Unknown; }

    // The bytes, after curses has let the terminal go, that leave the last screen standing above
    // the cursor: on the normal screen after an alternate one, the rows down to the cursor's and
    // to the last row that is not blank, scrolling as the terminal needs; without an alternate
    // screen, the move to the row below the cursor (or to its column), where the rows are still
    // there to see. `cursorToItsColumn` leaves the cursor in the cursor's column.
    std::string lastScreenText(bool cursorToItsColumn) const;

  private:
    short pairOf(int foreground, int background);
    void attributesOf(CellColor color, attr_t& attributes, short& pair);
    void useNormalColor(CellColor color);
    void drawCell(int row, int column, const Cell& cell);
    std::string colorSequence(CellColor color) const;
    std::string rowsText(int lastRow, int columns) const;

    int ttyFd_;
    Screen screen_;
    bool utf8_ = false;
    bool alternateScreen_ = false;
    ColorMode colorMode_ = ColorMode::Monochrome;
    int colorPairs_ = 0;
    bool pairZeroFollowsText_ = true;
    int nextPair_ = 1;
    static constexpr int Foregrounds = 16;  // the PC's colours; backgrounds are the first 8
    static constexpr int Backgrounds = 8;
    std::array<short, Foregrounds * Backgrounds> pairs_{};  // by foreground, then background
    int normalForeground_ = -2;  // the colours of pair 0; -2 before the first update
    int normalBackground_ = -2;
    std::array<ScreenRow, ScreenRows> drawn_{};  // the cells as last handed to ncurses
    bool drawnValid_ = false;
    const char* cursorStyle_ = nullptr;
    std::string cursorStyleReset_;
    // The cursor as last shown, by the levels of curs_set; the insert cursor is the very visible
    // one where no style can be set.
    enum class CursorShown { Unknown = -1, Hidden = 0, Normal = 1, Insert = 2 };
    // The cursor style set with the terminal's Ss.
    enum class CursorStyle { TerminalOwn, Underline, Block };
    CursorStyle style_ = CursorStyle::TerminalOwn;
    CursorShown shown_ = CursorShown::Unknown;
};

}  // namespace brisalven

/*
 * Carries out console commands and character output on a Screen. Glyphs are stored in textColor
 * and move the cursor right, while control codes act through putControlChar. Both paths can reach
 * newLine, which scrolls once the cursor stands in the last row of the text area or below it.
 * Colours, positions and widths are checked before anything is stored, so a refused call leaves
 * the screen as it was.
 */
#include "console/screen.h"

#include <algorithm>
#include <cstring>

#include "console/pc_keys.h"
#include "runtime/run_time_error.h"

namespace brisalven {

namespace {

constexpr int KeyLineRow = ScreenRows;

ScreenRow& rowOf(Screen& screen, int row) {
    return screen.cells[row - 1];
}

// Four blank cells to a word, built in a register: a row's fill copies it twenty times.
void blankRow(Screen& screen, int row) {
    const Cell blank{' ', screen.clearColor};
    std::uint16_t blankBytes = 0;
    std::memcpy(&blankBytes, &blank, sizeof blankBytes);
    // The product repeats the two bytes in all four 16-bit lanes without a carry. With clearColor
    // 7 on a little-endian machine, 0x0720 becomes 0x0720'0720'0720'0720.
    const std::uint64_t fourBlanks = blankBytes * std::uint64_t{0x0001'0001'0001'0001u};
    ScreenRow& cells = rowOf(screen, row);
    for (std::size_t column = 0; column < MaxColumns; column += 4)
        std::memcpy(static_cast<void*>(&cells[column]), &fourBlanks, sizeof fourBlanks);
}

// The function-key line is never turned on by this program, so it shows nothing but blanks.
void drawKeyLine(Screen& screen) {
    blankRow(screen, KeyLineRow);
}

bool inRange(std::int16_t value, int low, int high) {
    return value >= low && value <= high;
}

void requireInRange(std::int16_t value, int low, int high) {
    if (!inRange(value, low, high)) raiseError(ErrorCode::IllegalFunctionCall);
}

void retreatColumn(Screen& screen) {
    screen.cursor = positionBefore(screen.cursor, screen.width);
}

}  // namespace

CellColor cellColorOf(int foreground, int background) {
    // Backgrounds 8 to 15 give the same cell colours as 0 to 7. For example, foreground 20 on
    // background 9 gives 4 + 16 + 128 = 148.
    const int blink = foreground >= 16 ? 128 : 0;
    return static_cast<CellColor>(foreground % 16 + 16 * (background % 8) + blink);
}

void clearScreen(Screen& screen) {
    for (int row = 1; row <= ScreenRows; ++row) blankRow(screen, row);
    if (screen.keyLineOn) drawKeyLine(screen);
    screen.cursor = Position{1, 1};
}

void setColor(Screen& screen, ColorArgument foreground, ColorArgument background,
              ColorArgument border) {
    const std::int16_t newForeground = foreground.value_or(screen.foreground);
    const std::int16_t newBackground = background.value_or(screen.background);
    const std::int16_t newBorder = border.value_or(screen.border);
    requireInRange(newForeground, 0, 31);
    requireInRange(newBackground, 0, 15);
    requireInRange(newBorder, 0, 15);

    screen.foreground = newForeground;
    screen.background = newBackground;
    screen.border = newBorder;
    screen.textColor = cellColorOf(newForeground, newBackground);
    // Later clears and rows scrolled in take the new colours; cells already on the screen keep
    // theirs.
    screen.clearColor = screen.textColor;
    // The cell colour drops the background's high bit, so it travels here: border 3 with
    // background 9 gives 19.
    screen.displayBorder = newBorder + (newBackground >= 8 ? 16 : 0);
}

void locate(Screen& screen, std::int16_t row, std::int16_t column) {
    const int lastRow = screen.keyLineOn ? TextAreaRows : ScreenRows;
    requireInRange(row, 1, lastRow);
    requireInRange(column, 1, screen.width);
    screen.cursor = Position{row, column};
}

void setWidth(Screen& screen, std::int16_t columns) {
    requireInRange(columns, 0, 255);
    // The current width returns before the test for 40 or 80, and without clearing the screen.
    if (columns == screen.width) return;
    if (columns != 40 && columns != 80) raiseError(ErrorCode::IllegalFunctionCall);
    screen.width = columns;
    clearScreen(screen);
}

void setKeyLine(Screen& screen, KeyLine state) {
    const bool on = state == KeyLine::On;
    // With the line already off, row 25 may hold text put there after locate, which a repeated Off
    // must not blank.
    if (on == screen.keyLineOn) return;
    screen.keyLineOn = on;
    if (on) {
        drawKeyLine(screen);
    } else {
        blankRow(screen, KeyLineRow);
    }
}

void putControlChar(Screen& screen, std::uint8_t code) {
    switch (code) {
        case BellCode:
            // Calling an empty std::function would throw.
            if (screen.bell) screen.bell();
            return;
        case LineFeedCode:
        case EnterCode:  // the carriage return
            newLine(screen);
            return;
        case FormFeedCode:
            clearScreen(screen);
            return;
        case CursorRightCode:
            advanceCursor(screen);
            return;
        case CursorLeftCode:
            retreatColumn(screen);
            return;
        default:
            // Codes below 32 without an action show their glyph. Going through putChar instead
            // would lead straight back here.
            putGlyph(screen, code);
            return;
    }
}

// From row 24 or 25 the text area scrolls and the cursor ends in row 24, so output begun in row 25
// continues above it.
void newLine(Screen& screen) {
    screen.cursor.column = 1;
    if (screen.cursor.row < TextAreaRows) {
        ++screen.cursor.row;
    } else {
        scrollUp(screen);
        screen.cursor.row = TextAreaRows;
    }
}

namespace {

// Cells of one colour from their codes.
void putCells(Cell* cells, const std::uint8_t* codes, int count, CellColor color) {
    for (int i = 0; i < count; ++i) cells[i] = Cell{codes[i], color};
}

}  // namespace

void putGlyphs(Screen& screen, const std::uint8_t* codes, std::size_t count) {
    // Held in a local: a store into the cells may change any field as far as the compiler knows.
    const Position cursor = screen.cursor;
    const int end = cursor.column + static_cast<int>(count);
    if (cursor.row >= 1 && cursor.row <= ScreenRows) {
        // Codes left of column 1 are skipped: from column -1, writing starts with codes[2]. On the
        // right, cells stop at MaxColumns.
        const int first = std::max(cursor.column, 1);
        const int last = std::min(end, MaxColumns + 1);
        if (first < last)
            putCells(rowOf(screen, cursor.row).data() + (first - 1),
                     codes + (first - cursor.column), last - first, screen.textColor);
    }
    // The cells must be stored before this, since newLine may scroll their row up. Three codes
    // from column 78 at width 80 give end 81 and wrap.
    if (end > screen.width) return newLine(screen);
    screen.cursor.column = end;
}

void scrollUp(Screen& screen) {
    // Row 1 is copied out first, because the rotation makes its storage row 24, which is then
    // blanked.
    screen.scrolledOffRows.push_back(screen.cells[0]);
    screen.cells.rotateTextArea();
    blankRow(screen, TextAreaRows);
    // The line being edited moves up with its text, so the editor's positions follow it.
    if (screen.editStart.row >= 2) {
        --screen.editStart.row;
        --screen.editSaved.row;
    }
}

// Unlike locate, this takes any position unchecked; putGlyph and putGlyphs do the clipping.
void moveCursor(Screen& screen, Position position) {
    screen.cursor = position;
}

}  // namespace brisalven

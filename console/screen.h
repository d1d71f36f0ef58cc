#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

#include "console/console.h"

namespace brisalven {

inline constexpr int ScreenRows = 25;    // row 25 is the function-key line
inline constexpr int TextAreaRows = 24;  // rows 1 to 24 scroll
inline constexpr int MaxColumns = 80;

// Bits 0-3 foreground, bits 4-6 background, bit 7 blink.
using CellColor = std::uint8_t;

struct Cell {
    std::uint8_t code = ' ';
    CellColor color = 7;
    friend bool operator==(const Cell&, const Cell&) = default;
};

using ScreenRow = std::array<Cell, MaxColumns>;

// A cell that shows no glyph: code 0 or the space. Every host leaves a row's trailing blanks out
// of its text; the no-break space (255) is a glyph like any other and stays.
constexpr bool isBlankCell(const Cell& cell) {
    return (cell.code & ~' ') == 0;
}

// Four cells as one word, for the loop that reads whole rows as text: a Cell is its two bytes,
// the code first, so on a little-endian machine a word's codes are its even bytes.
static_assert(sizeof(Cell) == 2 && offsetof(Cell, code) == 0 &&
              std::is_trivially_copyable_v<Cell> && MaxColumns % 4 == 0);
inline constexpr bool CellWordsByByteOrder = std::endian::native == std::endian::little;
// The four codes of a word of cells, from the lowest byte up.
constexpr std::uint32_t codesOfFourCells(std::uint64_t cells) {
    std::uint64_t codes = cells & 0x00FF'00FF'00FF'00FFu;
    codes = (codes | codes >> 8) & 0x0000'FFFF'0000'FFFFu;
    return static_cast<std::uint32_t>(codes | codes >> 16);
}

struct Position {
    int row = 1;
    int column = 1;
    friend bool operator==(const Position&, const Position&) = default;
};

// The 25 rows of cells, indexed from 0 like an array. Rows 1 to 24 are kept in a rotating
// order, a table giving where each one is stored, so that scrolling the text area moves no
// cells.
class ScreenCells {
  public:
    ScreenRow& operator[](std::size_t row) { return rows_[order_[row]]; }
    const ScreenRow& operator[](std::size_t row) const { return rows_[order_[row]]; }

    // Rows 2 to 24 up by one; the cells of row 1 come to stand in row 24, to be written over.
    void rotateTextArea() {
        const std::uint8_t first = order_[0];
        std::copy(order_.begin() + 1, order_.begin() + TextAreaRows, order_.begin());
        order_[TextAreaRows - 1] = first;
    }

    // The rows in order, for a range-for.
    class ConstIterator {
      public:
        ConstIterator(const ScreenCells& cells, std::size_t row) : cells_(&cells), row_(row) {}
        const ScreenRow& operator*() const { return (*cells_)[row_]; }
        ConstIterator& operator++() {
            ++row_;
            return *this;
        }
        friend bool operator==(const ConstIterator&, const ConstIterator&) = default;

      private:
        const ScreenCells* cells_;
        std::size_t row_;
    };
    ConstIterator begin() const { return {*this, 0}; }
    ConstIterator end() const { return {*this, ScreenRows}; }

    friend bool operator==(const ScreenCells& a, const ScreenCells& b) {
        for (std::size_t row = 0; row < ScreenRows; ++row)
            if (a[row] != b[row]) return false;
        return true;
    }

  private:
    std::array<ScreenRow, ScreenRows> rows_{};
    std::array<std::uint8_t, ScreenRows> order_ = [] {
        std::array<std::uint8_t, ScreenRows> order{};
        for (std::size_t row = 0; row < ScreenRows; ++row)
            order[row] = static_cast<std::uint8_t>(row);
        return order;
    }();
};

// The text screen: 25 rows of cells, a cursor and the colour settings. Rows and columns
// count from 1; cells[row - 1][column - 1]. Only the first `width` columns are in use.
struct Screen {
    ScreenCells cells;
    int width = 80;  // 40 or 80
    Position cursor;
    bool cursorVisible = false;
    bool insertCursor = false;  // the cursor shape of the line editor's insert mode
    int foreground = 7;         // 0 to 31 (16 and up blink)
    int background = 0;         // 0 to 15
    int border = 0;             // 0 to 15
    int displayBorder = 0;      // the frame colour handed to the display
    CellColor textColor = 7;
    CellColor clearColor = 7;
    bool keyLineOn = false;

    // The line editor's start and saved positions: scrolling moves them with the text.
    Position editStart;
    Position editSaved;

    // Rows of the text area in the order they scrolled off the top; a host takes them.
    std::vector<ScreenRow> scrolledOffRows;

    // Sounds the tone of character code 7; unset, code 7 is silent.
    std::function<void()> bell;
};

CellColor cellColorOf(int foreground, int background);

void clearScreen(Screen& screen);
// Raises IllegalFunctionCall for a value out of range, before changing anything.
void setColor(Screen& screen, ColorArgument foreground, ColorArgument background,
              ColorArgument border);
void locate(Screen& screen, std::int16_t row, std::int16_t column);
void setWidth(Screen& screen, std::int16_t columns);
void setKeyLine(Screen& screen, KeyLine state);
void newLine(Screen& screen);

// The place before `position` on a screen `width` columns wide: from column 1 to the last
// column of the row above, never above row 1. The cursor's move left and the end of the line
// being edited both follow it.
constexpr Position positionBefore(Position position, int width) {
    if (position.column > 1) {
        --position.column;
    } else if (position.row > 1) {
        --position.row;
        position.column = width;
    }
    return position;
}

// The cursor one place right: after the last column, to column 1 of the next row. Stored as a
// whole: the line editor reads the whole cursor right after each echo, and a read that finds
// only part of it just stored waits until the store is done.
inline void advanceCursor(Screen& screen) {
    Position next = screen.cursor;
    if (++next.column > screen.width) {
        newLine(screen);
        return;
    }
    std::memcpy(&screen.cursor, &next, sizeof next);
}

// The glyph of `code` at the cursor, which then moves one place right. The cursor may stand
// anywhere after moveCursor; only cells inside the grid are written.
inline void putGlyph(Screen& screen, std::uint8_t code) {
    const Position& cursor = screen.cursor;
    if (cursor.row >= 1 && cursor.row <= ScreenRows && cursor.column >= 1 &&
        cursor.column <= MaxColumns)
        screen.cells[cursor.row - 1][cursor.column - 1] = Cell{code, screen.textColor};
    advanceCursor(screen);
}

// How many glyphs putGlyphs can put before the cursor wraps: at least one.
inline std::size_t roomBeforeWrap(const Screen& screen) {
    const Position& cursor = screen.cursor;
    return cursor.column <= screen.width
               ? static_cast<std::size_t>(screen.width - cursor.column + 1)
               : std::size_t{1};
}

// The glyphs of `count` codes (1 to roomBeforeWrap) as putGlyph puts them one by one, in one
// go: only the last can make the cursor wrap.
void putGlyphs(Screen& screen, const std::uint8_t* codes, std::size_t count);

// putChar for the control characters, which act instead of showing a glyph, and any other code.
void putControlChar(Screen& screen, std::uint8_t code);

constexpr bool isControlChar(std::uint8_t code) {
    return code < ' ';
}

// Inline for the common case: the line editor echoes every key through it.
inline void putChar(Screen& screen, std::uint8_t code) {
    if (!isControlChar(code)) [[likely]] {
        putGlyph(screen, code);
        return;
    }
    putControlChar(screen, code);
}
void scrollUp(Screen& screen);
void moveCursor(Screen& screen, Position position);
inline void setCursorVisible(Screen& screen, bool visible) {
    screen.cursorVisible = visible;
}

}  // namespace brisalven

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen.h"
#include "platform/common/row_text.h"
#include "platform/terminal/painter.h"

namespace brisalven {
namespace {

// Every host ends a row at its last cell that is not blank: the same screen, on black, gives
// the same row text through the transcript's row writer and the terminal's last screen (its
// colour sequences left out). A trailing no-break space is a glyph and stays in both.
TEST(BlankCells, PipeAndTerminalRowsEndAtTheSameCell) {
    Screen screen;
    clearScreen(screen);
    const std::vector<std::vector<std::uint8_t>> rows{
        {'3', 255},                 // a trailing no-break space
        {'A', ' ', 'B', ' ', ' '},  // a blank between glyphs stays, the trailing ones go
        {'7', 0, 0},                // code 0 is blank too
        {0, 'X', 0, ' ', 0},
        {255, 255},
        {' ', ' '},          // nothing but blanks
        {0xDB, 0xB0, 0x82},  // glyphs of two and three bytes
    };
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) screen.cells[r][c] = Cell{rows[r][c], 7};
    for (int column = 0; column < MaxColumns; ++column)
        screen.cells[rows.size()][static_cast<std::size_t>(column)] =
            Cell{static_cast<std::uint8_t>('0' + column % 10), 7};
    const auto noColor = [](CellColor) { return std::string(); };
    for (int row = 1; row <= static_cast<int>(rows.size()) + 2; ++row) {
        const ScreenRow& cells = screen.cells[static_cast<std::size_t>(row - 1)];
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(lastScreenRowText(cells, MaxColumns, true, noColor, ""),
                  rowText(cells, 1, MaxColumns + 1));
    }
    EXPECT_EQ(rowText(screen.cells[0], 1, MaxColumns + 1), "3\xc2\xa0");
}

}  // namespace
}  // namespace brisalven

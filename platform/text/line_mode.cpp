#include "platform/text/line_mode.h"

#include <vector>

#include "platform/common/cp437.h"

namespace brisalven {

namespace {

// The cells of a row from `column` to `end` (counted from 1, end excluded) as UTF-8; trailing
// blanks left out when `trim`.
std::string cellsText(const ScreenRow& row, int column, int end, bool trim) {
    if (trim) {
        while (end > column && (row[end - 2].code == ' ' || row[end - 2].code == 0)) --end;
    }
    std::string text;
    for (int c = column; c < end; ++c) text += cp437Utf8(row[c - 1].code);
    return text;
}

}  // namespace

void LineModeWriter::typed(bool lineEnd) {
    keyTyped = true;
    lineEndTyped = lineEndTyped || lineEnd;
}

std::string LineModeWriter::take(Screen& screen) {
    const std::vector<ScreenRow> scrolled = std::move(screen.scrolledOffRows);
    screen.scrolledOffRows.clear();
    const std::int64_t firstScrolled = scrolledRows;
    scrolledRows += static_cast<std::int64_t>(scrolled.size());
    auto rowOf = [&](std::int64_t l) -> const ScreenRow& {
        if (l < scrolledRows) return scrolled[static_cast<std::size_t>(l - firstScrolled)];
        return screen.cells[static_cast<std::size_t>(l - scrolledRows)];
    };
    const std::int64_t cursorLine = scrolledRows + screen.cursor.row - 1;
    if (keyTyped) {
        // Shown by the terminal's echo: the keys, and with the line end the rest of the row.
        if (lineEndTyped) {
            ++line;
            column = 1;
        } else {
            line = cursorLine;
            column = screen.cursor.column;
        }
        keyTyped = lineEndTyped = false;
    }
    if (line < firstScrolled) {  // cannot be: every line before was written
        line = firstScrolled;
        column = 1;
    }
    std::string text;
    for (; line < cursorLine; ++line, column = 1) {
        text += cellsText(rowOf(line), column, screen.width + 1, true);
        text += '\n';
    }
    if (line == cursorLine && screen.cursor.column > column) {
        text += cellsText(rowOf(line), column, screen.cursor.column, false);
        column = screen.cursor.column;
    }
    return text;
}

}  // namespace brisalven

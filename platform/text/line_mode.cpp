/*
 * Turns the screen into plain text by remembering the first unwritten cell. Each take empties the
 * scrolled-off rows, skips what typed noted as echoed since the last call, then writes from that
 * cell up to the cursor.
 */
#include "platform/text/line_mode.h"

#include <vector>

#include "platform/common/row_text.h"

namespace brisalven {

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
            // The echoed line end has already moved the terminal down, so no '\n' is written for
            // this row.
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
        text += rowText(rowOf(line), column, screen.width + 1);
        text += '\n';
    }
    // The cursor's row stays open, without a line end; a cursor that moved back writes nothing.
    if (line == cursorLine && screen.cursor.column > column) {
        text += rowText(rowOf(line), column, screen.cursor.column, false);
        column = screen.cursor.column;
    }
    return text;
}

}  // namespace brisalven

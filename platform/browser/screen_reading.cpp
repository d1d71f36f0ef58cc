#include "platform/browser/screen_reading.h"

#include <algorithm>

#include "platform/common/row_text.h"

namespace brisalven {

std::vector<std::string> textsToRead(ScreenReading& reading, Screen& screen, bool waiting) {
    std::vector<std::string> texts;
    const auto readRow = [&](const ScreenRow& row) {
        std::string text = rowText(row, 1, screen.width + 1);
        if (!text.empty()) texts.push_back(std::move(text));
    };
    // Each scroll took the row then at the top: the k-th one was row k + 1 of the last reading.
    const int scrolled = static_cast<int>(screen.scrolledOffRows.size());
    for (int k = reading.nextRow - 1; k < scrolled; ++k) readRow(screen.scrolledOffRows[k]);
    screen.scrolledOffRows.clear();

    int first = std::max(1, reading.nextRow - scrolled);
    if (screen.cursor.row < first) first = 1;  // the screen was cleared
    const int completed = screen.cursor.row - first;
    for (int row = first; row < screen.cursor.row; ++row) readRow(screen.cells[row - 1]);
    if (waiting && (completed > 0 || scrolled > 0 || !reading.started)) {
        std::string question = rowText(screen.cells[screen.cursor.row - 1], 1,
                                       std::min(screen.cursor.column, screen.width + 1));
        if (!question.empty()) texts.push_back(std::move(question));
    }
    reading.nextRow = screen.cursor.row;
    reading.started = true;
    return texts;
}

}  // namespace brisalven

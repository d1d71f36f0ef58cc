#include "platform/browser/screen_reading.h"

#include <algorithm>
#include <array>

#include "platform/common/cp437.h"

namespace brisalven {

std::string rowText(const Screen& screen, const ScreenRow& row, int columns) {
    int last = std::min(columns, screen.width);
    while (last > 0 && (row[last - 1].code == ' ' || row[last - 1].code == 0)) --last;
    // Gathered in a plain array, so that the per-cell calls are no round trips through
    // JavaScript for the string's sake (see writePicture).
    std::array<char, MaxColumns * 3> bytes;
    char* end = bytes.data();
    for (int column = 0; column < last; ++column) {
        const std::string_view glyph = cp437Utf8(row[column].code);
        end = std::copy(glyph.begin(), glyph.end(), end);
    }
    return std::string(bytes.data(), end);
}

std::vector<std::string> textsToRead(ScreenReading& reading, Screen& screen, bool waiting) {
    std::vector<std::string> texts;
    const auto readRow = [&](const ScreenRow& row) {
        std::string text = rowText(screen, row, screen.width);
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
        std::string question = rowText(screen, screen.cells[screen.cursor.row - 1],
                                       screen.cursor.column - 1);
        if (!question.empty()) texts.push_back(std::move(question));
    }
    reading.nextRow = screen.cursor.row;
    reading.started = true;
    return texts;
}

}  // namespace brisalven

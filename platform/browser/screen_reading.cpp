#include "platform/browser/screen_reading.h"

#include <algorithm>
#include <cstddef>

#include "console/numeric_entry.h"
#include "platform/common/cp437.h"
#include "platform/common/row_text.h"

namespace brisalven {

namespace {

// A row as it is read and reflowed: its text without the blanks at either end.
std::string lineOf(const ScreenRow& row, int width) {
    // The end column is exclusive, hence width + 1. For a row of blanks only, the search finds
    // nothing and the erase empties the text.
    std::string text = rowText(row, 1, width + 1);
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

void addLine(std::string& text, const std::string& line) {
    if (line.empty()) return;
    if (!text.empty()) text += '\n';
    text += line;
}

// The question of a prompt row: the rows read out before it (`told`, oldest first) back to two
// empty rows together, which part the sections, and the prompt row.
std::string questionOf(const std::vector<std::string>& told, const std::string& prompt) {
    std::size_t first = told.size();
    while (first > 0 && !(told[first - 1].empty() && first >= 2 && told[first - 2].empty())) {
        --first;
    }
    std::string question;
    for (std::size_t row = first; row < told.size(); ++row) addLine(question, told[row]);
    addLine(question, prompt);
    return question;
}

}  // namespace

Reading readScreen(ScreenReading& reading, Screen& screen, bool waiting) {
    Reading out;
    bool skip = reading.answered;
    std::vector<std::string> told;  // the rows read out now, the empty ones too
    const auto readRow = [&](const ScreenRow& row) {
        std::string line = lineOf(row, screen.width);
        if (!skip) {
            addLine(out.announcement, line);
            told.push_back(line);
        }
        skip = false;
        out.rows.push_back(std::move(line));
    };
    // Each scroll took the row then at the top: the k-th one was row k + 1 of the last reading.
    const int scrolled = static_cast<int>(screen.scrolledOffRows.size());
    for (int k = reading.nextRow - 1; k < scrolled; ++k) readRow(screen.scrolledOffRows[k]);
    screen.scrolledOffRows.clear();

    int first = std::max(1, reading.nextRow - scrolled);
    if (screen.cursor.row < first) {  // the screen was cleared
        first = 1;
        skip = false;
    }
    const int completed = screen.cursor.row - first;
    for (int row = first; row < screen.cursor.row; ++row) readRow(screen.cells[row - 1]);
    const bool newQuestion = waiting && (completed > 0 || scrolled > 0 || !reading.started);
    if (newQuestion) {
        const int end = std::min(screen.cursor.column, screen.width + 1);
        std::string question = rowText(screen.cells[screen.cursor.row - 1], 1, end);
        question.erase(0, question.find_first_not_of(' '));
        // Asked again: the question as it was asked, whose menu is not printed again.
        const bool redo = !told.empty() && told.back() == RedoText;
        if (!redo || reading.question.empty()) reading.question = questionOf(told, question);
        addLine(out.announcement, redo ? reading.question : question);
    }
    if (newQuestion || completed > 0 || scrolled > 0) reading.answered = newQuestion;
    reading.nextRow = screen.cursor.row;
    reading.started = true;
    if (waiting) out.question = reading.question;
    return out;
}

EntryView entryOf(const Screen& screen) {
    EntryView view;
    const Position start = screen.editStart;
    if (start.row < 1 || start.row > TextAreaRows || start.column < 1 ||
        start.column > screen.width) {
        return view;
    }
    view.prompt = lineOf(screen.cells[start.row - 1], std::min(start.column - 1, screen.width));
    // The line runs on over the rows below, as far as its last character.
    std::vector<std::uint8_t> codes;
    for (int row = start.row; row <= TextAreaRows; ++row) {
        const ScreenRow& cells = screen.cells[row - 1];
        for (int column = row == start.row ? start.column : 1; column <= screen.width; ++column) {
            codes.push_back(cells[column - 1].code);
        }
    }
    const int caret =
        (screen.cursor.row - start.row) * screen.width + (screen.cursor.column - start.column);
    std::size_t length = codes.size();
    while (length > 0 && (codes[length - 1] == ' ' || codes[length - 1] == 0)) --length;
    view.caret = std::clamp(caret, 0, static_cast<int>(codes.size()));
    length = std::max(length, static_cast<std::size_t>(view.caret));
    appendCp437Utf8(view.line, {reinterpret_cast<const char*>(codes.data()), length});
    return view;
}

}  // namespace brisalven

/*
 * Reads screen cells back as strings and writes text into a screen for tests. Callers count rows
 * from 1 while cells is indexed from 0, hence the - 1 in the lookups.
 */
#include "support/screen_text.h"

namespace brisalven::testing {

std::string rowText(const Screen& screen, int row) {
    std::string text;
    for (int column = 1; column <= screen.width; ++column) {
        text += static_cast<char>(screen.cells[row - 1][column - 1].code);
    }
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::vector<std::string> screenText(const Screen& screen) {
    std::vector<std::string> lines;
    for (int row = 1; row <= ScreenRows; ++row) lines.push_back(rowText(screen, row));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

std::string colorRow(const Screen& screen, int row, const ColorLegend& legend) {
    std::string colors;
    for (int column = 1; column <= screen.width; ++column) {
        const auto found = legend.find(screen.cells[row - 1][column - 1].color);
        colors += found == legend.end() ? '?' : found->second;
    }
    return colors;
}

void putText(Screen& screen, std::string_view text) {
    for (const char c : text) putChar(screen, static_cast<std::uint8_t>(c));
}

}  // namespace brisalven::testing

namespace brisalven {
// GoogleTest finds PrintTo by argument-dependent lookup, so it must live in the namespace of
// Position.
void PrintTo(const Position& position, std::ostream* out) {
    *out << '(' << position.row << ", " << position.column << ')';
}
}  // namespace brisalven

#include "console/printing.h"

#include <string>

#include "console/pc_keys.h"
#include "number/format_number.h"

namespace brisalven {

namespace {

constexpr int TabStop = 8;
constexpr int ZoneWidth = 14;

int roomOnLine(const Screen& screen) {
    return screen.width - screen.cursor.column + 1;
}

void putBlanks(Screen& screen, int count) {
    for (int i = 0; i < count; ++i) putChar(screen, ' ');
}

// A TAB in a text: blanks, at least one, up to the next column of the form 8m + 1.
void putTab(Screen& screen) {
    do {
        putChar(screen, ' ');
    } while ((screen.cursor.column - 1) % TabStop != 0);
}

// Blanks to the start of the next print zone when that zone fits whole on this line.
void moveToNextZone(Screen& screen) {
    const int blanks = ZoneWidth - (screen.cursor.column - 1) % ZoneWidth;
    if (blanks + ZoneWidth <= roomOnLine(screen)) {
        putBlanks(screen, blanks);
    } else if (screen.cursor.column > 1) {
        newLine(screen);
    }
}

void endItem(Screen& screen, PrintEnd end) {
    switch (end) {
        case PrintEnd::Stay:
            return;
        case PrintEnd::NewLine:
            newLine(screen);
            return;
        case PrintEnd::NextZone:
            moveToNextZone(screen);
            return;
    }
}

}  // namespace

void fitItem(Screen& screen, int length) {
    if (length > roomOnLine(screen) && screen.cursor.column > 1) newLine(screen);
}

void printText(Screen& screen, std::string_view text, PrintEnd end) {
    fitItem(screen, static_cast<int>(text.size()));
    for (const char c : text) {
        const auto code = static_cast<std::uint8_t>(c);
        if (code == TabCode) {
            putTab(screen);
        } else {
            putChar(screen, code);
        }
    }
    endItem(screen, end);
}

void printNumber(Screen& screen, Single value, PrintEnd end) {
    const std::string text = formatNumber(value);
    // The blank after the number belongs to the item and counts for the fit.
    fitItem(screen, static_cast<int>(text.size()) + 1);
    for (const char c : text) putChar(screen, static_cast<std::uint8_t>(c));
    putChar(screen, ' ');
    endItem(screen, end);
}

void printTab(Screen& screen, std::int16_t column) {
    const int target = column >= 1 ? (column - 1) % screen.width + 1 : 1;
    if (target < screen.cursor.column) {
        newLine(screen);
        putBlanks(screen, target - 1);
    } else {
        putBlanks(screen, target - screen.cursor.column);
    }
}

}  // namespace brisalven

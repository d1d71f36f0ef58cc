/*
 * Models the terminal colour that each of the 256 cell colours should give in the three colour
 * modes and compares it with terminalColorOf. A second test pins a few results as literal curses
 * constants, so a mistake made both in the model and in the code under test would still show.
 */
#include "platform/terminal/terminal_colors.h"

#include <curses.h>
#include <gtest/gtest.h>

namespace brisalven {
namespace {

// The PC numbers its colours blue=1, green=2, red=4; curses (ANSI) red=1, green=2, blue=4.
int ansiOf(int pcColor) {
    // Bits 1 and 4 trade places and bit 2 stays: 6 (brown) becomes 3, 1 (blue) becomes 4.
    return ((pcColor & 1) << 2) | (pcColor & 2) | ((pcColor & 4) >> 2);
}

TerminalColor expected(int color, ColorMode mode) {
    // Bits 0 to 3 are the foreground, 4 to 6 the background and 7 is blink: 134 = 128 + 6 is
    // foreground 6 on background 0, blinking.
    const int foreground = color & 15;
    const int background = (color >> 4) & 7;
    const bool bright = foreground >= 8;
    TerminalColor shown;
    shown.blink = (color & 128) != 0;
    switch (mode) {
        case ColorMode::Monochrome:
            // Foreground and background keep their defaults here; only the attributes tell cells
            // apart.
            shown.reverse = background != 0;
            shown.bold = bright;
            break;
        case ColorMode::EightColors:
            shown.foreground = ansiOf(foreground & 7);
            shown.background = ansiOf(background);
            // Eight colours have no bright half, so 14 becomes colour 3 with bold; with sixteen it
            // becomes 3 + 8 and bold stays off.
            shown.bold = bright;
            break;
        case ColorMode::SixteenColors:
            shown.foreground = ansiOf(foreground & 7) + (bright ? 8 : 0);
            shown.background = ansiOf(background);
            break;
    }
    return shown;
}

TEST(TerminalColor, EveryCellColourInEveryMode) {
    for (ColorMode mode :
         {ColorMode::Monochrome, ColorMode::EightColors, ColorMode::SixteenColors}) {
        for (int color = 0; color < 256; ++color) {
            const TerminalColor shown = terminalColorOf(static_cast<CellColor>(color), mode);
            const TerminalColor want = expected(color, mode);
            EXPECT_EQ(shown, want)
                << "colour " << color << " mode " << static_cast<int>(mode) << ": got "
                << shown.foreground << "/" << shown.background << " bold " << shown.bold
                << " reverse " << shown.reverse << " blink " << shown.blink;
        }
    }
}

TEST(TerminalColor, TheProgramsOwnColours) {
    const CellColor titleBox = 15 + 16 * 4;  // white on red
    EXPECT_EQ(terminalColorOf(titleBox, ColorMode::SixteenColors),
              (TerminalColor{COLOR_WHITE + 8, COLOR_RED, false, false, false}));
    EXPECT_EQ(terminalColorOf(titleBox, ColorMode::EightColors),
              (TerminalColor{COLOR_WHITE, COLOR_RED, false, true, false}));
    const CellColor question = 14;  // yellow on black
    EXPECT_EQ(terminalColorOf(question, ColorMode::SixteenColors),
              (TerminalColor{COLOR_YELLOW + 8, COLOR_BLACK, false, false, false}));
    EXPECT_EQ(terminalColorOf(question, ColorMode::Monochrome),
              (TerminalColor{-1, -1, false, true, false}));
    const CellColor brownBlinking = 6 + 128;
    EXPECT_EQ(terminalColorOf(brownBlinking, ColorMode::EightColors),
              (TerminalColor{COLOR_YELLOW, COLOR_BLACK, true, false, false}));
}

}  // namespace
}  // namespace brisalven

#pragma once

#include "console/screen.h"

namespace brisalven {

// What the terminal can show: no colours (attributes only), eight, or sixteen.
enum class ColorMode { Monochrome, EightColors, SixteenColors };

// How the terminal shows a cell colour: curses colour numbers and attributes.
struct TerminalColor {
    int foreground = -1;  // -1 in monochrome
    int background = -1;
    bool blink = false;
    bool bold = false;     // the bright colours where the terminal has only eight
    bool reverse = false;  // a background in monochrome
    friend bool operator==(const TerminalColor&, const TerminalColor&) = default;
};

// The one rule for a cell colour at the terminal: the PC's colours 0 to 7 as the curses colours
// of the same names, 8 to 15 as the bright ones where there are sixteen and as bold where
// there are eight; in monochrome, any background as reverse and any bright colour as bold.
TerminalColor terminalColorOf(CellColor color, ColorMode mode);

}  // namespace brisalven

/*
 * Splits a cell colour into foreground, background and blink bits, then maps both colours through
 * a table, because the PC and curses number blue and red differently.
 */
#include "platform/terminal/terminal_colors.h"

#include <curses.h>

namespace brisalven {
namespace {

// Curses colour numbers of the PC palette's first eight colours.
constexpr short CursesColorOfPc[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                      COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

}  // namespace

TerminalColor terminalColorOf(CellColor color, ColorMode mode) {
    const int foreground = color & 15;
    const int background = (color >> 4) & 7;
    TerminalColor shown;
    shown.blink = (color & 128) != 0;
    if (mode == ColorMode::Monochrome) {
        shown.reverse = background != 0;
        shown.bold = foreground >= 8;
        // Leaves before the table is used, so both colour numbers stay -1.
        return shown;
    }
    shown.foreground = CursesColorOfPc[foreground & 7];
    if (foreground >= 8) {
        if (mode == ColorMode::SixteenColors) {
            // 0x1E has foreground 14: entry 6 is yellow, 3 in curses, which becomes 11 here.
            shown.foreground += 8;
        } else {
            shown.bold = true;
        }
    }
    shown.background = CursesColorOfPc[background];
    return shown;
}

}  // namespace brisalven

#pragma once

#include <cstdint>
#include <optional>

#include "console/host.h"
#include "console/pc_keys.h"

namespace brisalven {

// The key codes this terminal gave the extended keys that terminfo names only by their
// extended capability names (Ctrl+arrows and the like); -1 where the terminal has none.
struct ModifiedKeyCodes {
    int ctrlLeft = -1;
    int ctrlRight = -1;
    int ctrlHome = -1;
    int ctrlEnd = -1;
    int ctrlPageDown = -1;
};

// One input of the curses key reader: a character (a code point), or a key code (KEY_LEFT, a
// code of ModifiedKeyCodes, ...).
struct TerminalInput {
    bool isKeyCode = false;
    int value = 0;
};

// The PC key for a terminal input; nothing for an input that is no key (a resize, the mouse).
// `afterEsc` is set when the input came at once after an Esc: the Alt combination of it.
std::optional<Key> pcKeyOf(TerminalInput input, const ModifiedKeyCodes& modified,
                           bool afterEsc = false);

}  // namespace brisalven

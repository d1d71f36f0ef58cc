#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// Input that was read but is no character: refused like any key the editor does not know.
inline constexpr int NotACharacter = 0xFFFD;

// The PC key for a terminal input; nothing for an input that is no key (a resize, the mouse).
// `afterEsc` is set when the input came at once after an Esc: the Alt combination of it.
std::optional<Key> pcKeyOf(TerminalInput input, const ModifiedKeyCodes& modified,
                           bool afterEsc = false);

// Collects an escape sequence after its Esc, one character at a time: Esc [, parameter bytes
// (0x30 to 0x3F), intermediate bytes (0x20 to 0x2F) and a final byte (0x40 to 0x7E); Esc O
// the same way (a final byte at once, but some terminals put parameters before it). Any other
// character breaks it off, and is a key of its own.
struct EscapeSequenceReader {
    enum class Step { More, Complete, Broken };
    static constexpr std::size_t MaxKept = 16;  // longer ones are read to their end, as unknown

    Step add(int character);

    std::string bytes;  // after the Esc, up to MaxKept
    bool tooLong = false;
};

// The PC key of a complete escape sequence (its bytes after the Esc), for a terminal whose
// terminfo entry does not name it: the common xterm-style forms of the cursor, editing and
// function keys, plain or with Ctrl; the unknown key, which the editor refuses, for any other.
Key keyOfEscapeSequence(std::string_view afterEsc);

// The Esc delay in milliseconds: ESCDELAY's value when it is a whole number of 0 to 10000,
// otherwise 25.
int escDelayOf(const char* environmentValue);

}  // namespace brisalven

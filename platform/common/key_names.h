#pragma once

#include <cstdint>
#include <string_view>

#include "console/host.h"

namespace brisalven {

// The modifier keys held with a key.
struct KeyModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool meta = false;
    bool altGraph = false;  // AltGr: the key types its third character; not Ctrl+Alt
};

// A key by the names keyboard events of the web give it: `name` is the key's value ("ArrowLeft",
// "F1", "Enter"), `character` the one character it types, if it types one (its name then is
// that character), `place` the physical key ("KeyQ", "Digit1").
struct NamedKeyPress {
    std::string_view name;
    char32_t character = 0;
    std::string_view place;
    KeyModifiers modifiers;
};

// What a key press is to the program: a PC key, the break (Ctrl+Break), or none of its
// business, which the host leaves to whoever else wants it (the browser's own shortcuts).
struct KeyPressMeaning {
    enum class Kind { NotOurs, PcKey, Break };
    Kind kind = Kind::NotOurs;
    Key key;
    friend bool operator==(const KeyPressMeaning&, const KeyPressMeaning&) = default;
};

KeyPressMeaning meaningOf(const NamedKeyPress& press);

// Alt with the key of a letter or a digit (either case): that key's PC scan code; an unknown
// extended key for any other.
Key altCombinationKey(char32_t keyCharacter);

// The key that Ctrl with `plain` gives on the PC: Ctrl+Left, Ctrl+Right, Ctrl+Home, Ctrl+End and
// Ctrl+PgDn have codes of their own, Ctrl+Backspace is Backspace and Ctrl+Enter a line feed; any
// other key with Ctrl is an unknown extended key.
Key withCtrl(Key plain);

// A typed character as a PC key: its code page 437 code, or an unknown extended key, which the
// line editor refuses.
Key pcKeyOfCharacter(char32_t character);

}  // namespace brisalven

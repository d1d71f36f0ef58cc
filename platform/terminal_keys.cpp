/*
 * Maps curses input to the keys of a PC: a character code, or code 0 with a scan code. pcKeyOf
 * splits the input in two: key codes go to keyOfKeyCode, while characters are taken as Alt keys
 * after Esc and otherwise as control codes or code page 437. What has no match becomes UnknownKey,
 * and an empty result means that there was no key at all.
 */
#include "platform/terminal_keys.h"

#include <curses.h>

#include "platform/cp437.h"

namespace brisalven {
namespace {

// The character code 0 marks the key as extended; the scan code then tells which one it is.
constexpr Key extended(std::uint8_t scanCode) {
    return Key{0, scanCode};
}

// PC scan codes of the keys the line editor knows.
constexpr Key LeftKey = extended(0x4B), RightKey = extended(0x4D), UpKey = extended(0x48),
              DownKey = extended(0x50), HomeKey = extended(0x47), EndKey = extended(0x4F),
              InsertKey = extended(0x52), DeleteKey = extended(0x53), CtrlLeftKey = extended(0x73),
              CtrlRightKey = extended(0x74), CtrlEndKey = extended(0x75),
              CtrlPageDownKey = extended(0x76), CtrlHomeKey = extended(0x77);
// And of some it refuses, as the PC gives them.
constexpr Key PageUpKey = extended(0x49), PageDownKey = extended(0x51),
              ShiftTabKey = extended(0x0F), UnknownKey = extended(UnknownScanCode);

constexpr std::uint8_t BackspaceCode = 8;
constexpr std::uint8_t EnterCode = 13;

// Alt with a letter or digit: the PC scan code of that key.
Key altKeyOf(int character) {
    // A letter's index plus 0x10 is its scan code, so the zeros hold the places of the keys
    // between the letter rows: Q is 0 and gives 0x10, A is 14 and gives 0x1E, Z is 28 and gives
    // 0x2C. They match nothing, as only letters are looked up.
    constexpr const char* letterRows = "QWERTYUIOP\0\0\0\0ASDFGHJKL\0\0\0\0\0ZXCVBNM";
    if (character >= 'a' && character <= 'z') character -= 'a' - 'A';
    if (character >= 'A' && character <= 'Z') {
        for (int i = 0; i < 35; ++i) {
            if (letterRows[i] == character) return extended(static_cast<std::uint8_t>(0x10 + i));
        }
    }
    // 1 to 9 run from 0x78 to 0x80; 0 follows 9, as on the keyboard's top row, and so is handled
    // apart.
    if (character >= '1' && character <= '9') {
        return extended(static_cast<std::uint8_t>(0x78 + character - '1'));
    }
    if (character == '0') return extended(0x81);
    return UnknownKey;
}

std::optional<Key> keyOfKeyCode(int keyCode, const ModifiedKeyCodes& modified) {
    // These codes are known only at run time, so they cannot be cases of the switch below.
    if (keyCode == modified.ctrlLeft) return CtrlLeftKey;
    if (keyCode == modified.ctrlRight) return CtrlRightKey;
    if (keyCode == modified.ctrlHome) return CtrlHomeKey;
    if (keyCode == modified.ctrlEnd) return CtrlEndKey;
    if (keyCode == modified.ctrlPageDown) return CtrlPageDownKey;
    // F1 to F10 are consecutive, 0x3B to 0x44; F11 and F12 do not follow on and have their own
    // cases.
    if (keyCode >= KEY_F(1) && keyCode <= KEY_F(10)) {
        return extended(static_cast<std::uint8_t>(0x3B + keyCode - KEY_F(1)));
    }
    switch (keyCode) {
        case KEY_LEFT:
            return LeftKey;
        case KEY_RIGHT:
            return RightKey;
        case KEY_UP:
            return UpKey;
        case KEY_DOWN:
            return DownKey;
        case KEY_HOME:
        // Keypad corners count as Home, End, Page Up and Page Down; some terminals report Home and
        // End as Find and Select.
        case KEY_A1:
        case KEY_FIND:
            return HomeKey;
        case KEY_END:
        case KEY_C1:
        case KEY_SELECT:
            return EndKey;
        case KEY_IC:
            return InsertKey;
        case KEY_DC:
            return DeleteKey;
        case KEY_PPAGE:
        case KEY_A3:
            return PageUpKey;
        case KEY_NPAGE:
        case KEY_C3:
            return PageDownKey;
        case KEY_F(11):
            return extended(0x85);
        case KEY_F(12):
            return extended(0x86);
        case KEY_BTAB:
            return ShiftTabKey;
        case KEY_BACKSPACE:
            return Key{BackspaceCode, 0};
        case KEY_ENTER:
            return Key{EnterCode, 0};
        // Events rather than keys: returning nothing, not UnknownKey, keeps them from reaching the
        // editor as a refused key. pcKeyOf keeps them empty after Esc too.
        case KEY_RESIZE:
        case KEY_MOUSE:
            return std::nullopt;
        default:
            return UnknownKey;
    }
}

}  // namespace

std::optional<Key> pcKeyOf(TerminalInput input, const ModifiedKeyCodes& modified, bool afterEsc) {
    if (input.isKeyCode) {
        std::optional<Key> key = keyOfKeyCode(input.value, modified);
        // Alt or Meta with an extended key: none the editor knows.
        if (afterEsc && key) return UnknownKey;
        return key;
    }
    const int character = input.value;
    // Tested before the rest, so that Esc followed by ^? or a control character is an unknown key
    // and not Backspace or the plain control code.
    if (afterEsc) return altKeyOf(character);
    // The Backspace key sends ^H or ^?, and either is Backspace; Del comes as a key code.
    if (character == 127) return Key{BackspaceCode, 0};
    if (character == 0) return UnknownKey;  // Ctrl+Space, Ctrl+@
    if (character < 32) return Key{static_cast<std::uint8_t>(character), 0};
    if (auto code = cp437CodeOf(static_cast<char32_t>(character))) return Key{*code, 0};
    return UnknownKey;
}

}  // namespace brisalven

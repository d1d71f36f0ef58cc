#include "platform/terminal/terminal_keys.h"

#include <curses.h>

#include "platform/common/key_names.h"

namespace brisalven {
namespace {

constexpr Key UnknownKey = extendedKey(UnknownScanCode);

std::optional<Key> keyOfKeyCode(int keyCode, const ModifiedKeyCodes& modified) {
    if (keyCode == modified.ctrlLeft) return extendedKey(CtrlLeftScanCode);
    if (keyCode == modified.ctrlRight) return extendedKey(CtrlRightScanCode);
    if (keyCode == modified.ctrlHome) return extendedKey(CtrlHomeScanCode);
    if (keyCode == modified.ctrlEnd) return extendedKey(CtrlEndScanCode);
    if (keyCode == modified.ctrlPageDown) return extendedKey(CtrlPageDownScanCode);
    if (keyCode >= KEY_F(1) && keyCode <= KEY_F(10)) {
        return extendedKey(static_cast<std::uint8_t>(F1ScanCode + keyCode - KEY_F(1)));
    }
    switch (keyCode) {
        case KEY_LEFT:
            return extendedKey(LeftScanCode);
        case KEY_RIGHT:
            return extendedKey(RightScanCode);
        case KEY_UP:
            return extendedKey(UpScanCode);
        case KEY_DOWN:
            return extendedKey(DownScanCode);
        case KEY_HOME:
        case KEY_A1:
        case KEY_FIND:
            return extendedKey(HomeScanCode);
        case KEY_END:
        case KEY_C1:
        case KEY_SELECT:
            return extendedKey(EndScanCode);
        case KEY_IC:
            return extendedKey(InsertScanCode);
        case KEY_DC:
            return extendedKey(DeleteScanCode);
        case KEY_PPAGE:
        case KEY_A3:
            return extendedKey(PageUpScanCode);
        case KEY_NPAGE:
        case KEY_C3:
            return extendedKey(PageDownScanCode);
        case KEY_F(11):
            return extendedKey(F11ScanCode);
        case KEY_F(12):
            return extendedKey(F12ScanCode);
        case KEY_BTAB:
            return extendedKey(ShiftTabScanCode);
        case KEY_BACKSPACE:
            return characterKey(BackspaceCode);
        case KEY_ENTER:
            return characterKey(EnterCode);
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
    if (afterEsc) return altCombinationKey(static_cast<char32_t>(character));
    // The Backspace key sends ^H or ^?, and either is Backspace; Del comes as a key code.
    if (character == DeleteCode) return characterKey(BackspaceCode);
    if (character == 0) return UnknownKey;  // Ctrl+Space, Ctrl+@
    if (character < 32) return Key{static_cast<std::uint8_t>(character), 0};
    return pcKeyOfCharacter(static_cast<char32_t>(character));
}

}  // namespace brisalven

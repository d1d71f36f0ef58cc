#include "platform/common/key_names.h"

#include <array>

#include "console/pc_keys.h"
#include "platform/common/cp437.h"

namespace brisalven {
namespace {

constexpr Key UnknownKey = extendedKey(UnknownScanCode);

struct NamedKey {
    std::string_view name;
    Key plain;
};

// Every named key the program takes; Shift changes none of them but Tab. F11 and F12 are left to
// the browser (full screen, its tools), as are the keys not listed.
constexpr std::array<NamedKey, 24> NamedKeys{{
    {"ArrowLeft", extendedKey(LeftScanCode)},   {"ArrowRight", extendedKey(RightScanCode)},
    {"ArrowUp", extendedKey(UpScanCode)},       {"ArrowDown", extendedKey(DownScanCode)},
    {"Home", extendedKey(HomeScanCode)},        {"End", extendedKey(EndScanCode)},
    {"PageUp", extendedKey(PageUpScanCode)},    {"PageDown", extendedKey(PageDownScanCode)},
    {"Insert", extendedKey(InsertScanCode)},    {"Delete", extendedKey(DeleteScanCode)},
    {"Backspace", characterKey(BackspaceCode)}, {"Tab", characterKey(TabCode)},
    {"Escape", characterKey(EscCode)},          {"Enter", characterKey(EnterCode)},
    {"F1", extendedKey(F1ScanCode + 0)},        {"F2", extendedKey(F1ScanCode + 1)},
    {"F3", extendedKey(F1ScanCode + 2)},        {"F4", extendedKey(F1ScanCode + 3)},
    {"F5", extendedKey(F1ScanCode + 4)},        {"F6", extendedKey(F1ScanCode + 5)},
    {"F7", extendedKey(F1ScanCode + 6)},        {"F8", extendedKey(F1ScanCode + 7)},
    {"F9", extendedKey(F1ScanCode + 8)},        {"F10", extendedKey(F1ScanCode + 9)},
}};

// The Ctrl combinations of keys that type a character: Ctrl+A to Ctrl+Z and Ctrl+[ \ ] give the
// control codes 1 to 29, as on the PC.
constexpr std::string_view ControlLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]";

// The letter keys in the order of their scan codes, rows from Q, A and Z on; blanks where other
// keys lie between.
constexpr std::string_view LetterRows = "QWERTYUIOP    ASDFGHJKL     ZXCVBNM";
static_assert(LetterRows[AltXScanCode - AltQScanCode] == 'X');

constexpr char32_t upper(char32_t c) {
    return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
}

// The letter of a physical letter key ("KeyQ"), or 0.
char letterOfPlace(std::string_view place) {
    if (place.size() == 4 && place.starts_with("Key") && place[3] >= 'A' && place[3] <= 'Z') {
        return place[3];
    }
    return 0;
}

KeyPressMeaning pcKey(Key key) {
    return {KeyPressMeaning::Kind::PcKey, key};
}

// Alt with a key: what the key is, whatever the layout types on it.
KeyPressMeaning altCombination(const NamedKeyPress& press) {
    const std::string_view place = press.place;
    char32_t key = 0;
    if (const char letter = letterOfPlace(place)) key = static_cast<char32_t>(letter);
    if (place.size() == 6 && place.starts_with("Digit")) key = static_cast<char32_t>(place[5]);
    return pcKey(altCombinationKey(key));
}

KeyPressMeaning ctrlCombination(const NamedKeyPress& press) {
    // A layout without Latin letters still has the letter keys where the PC has them.
    char32_t c = upper(press.character);
    if (!(c >= 'A' && c <= 'Z')) {
        if (const char letter = letterOfPlace(press.place)) c = static_cast<char32_t>(letter);
    }
    const auto at = ControlLetters.find(static_cast<char>(c));
    if (c < 0x80 && at != std::string_view::npos) {
        return pcKey(characterKey(static_cast<std::uint8_t>(at + 1)));
    }
    return {};  // Ctrl+digits, Ctrl+plus and the like: the browser's
}

}  // namespace

Key altCombinationKey(char32_t keyCharacter) {
    const char32_t c = upper(keyCharacter);
    if (c >= 'A' && c <= 'Z') {
        const auto at = LetterRows.find(static_cast<char>(c));
        return extendedKey(static_cast<std::uint8_t>(AltQScanCode + at));
    }
    if (c >= '1' && c <= '9') return extendedKey(static_cast<std::uint8_t>(Alt1ScanCode + c - '1'));
    if (c == '0') return extendedKey(Alt0ScanCode);
    return UnknownKey;
}

Key withCtrl(Key plain) {
    if (plain == characterKey(BackspaceCode)) return plain;
    if (plain == characterKey(EnterCode)) return characterKey(LineFeedCode);
    if (plain.code != 0) return UnknownKey;
    switch (plain.scanCode) {
        case LeftScanCode:
            return extendedKey(CtrlLeftScanCode);
        case RightScanCode:
            return extendedKey(CtrlRightScanCode);
        case HomeScanCode:
            return extendedKey(CtrlHomeScanCode);
        case EndScanCode:
            return extendedKey(CtrlEndScanCode);
        case PageDownScanCode:
            return extendedKey(CtrlPageDownScanCode);
        default:
            return UnknownKey;
    }
}

Key pcKeyOfCharacter(char32_t character) {
    if (auto code = cp437CodeOf(character)) return characterKey(*code);
    return UnknownKey;
}

KeyPressMeaning meaningOf(const NamedKeyPress& press) {
    const KeyModifiers& held = press.modifiers;
    if (held.meta) return {};
    // Ctrl+Pause reports itself as Cancel.
    if (press.name == "Cancel" || (held.ctrl && press.name == "Pause")) {
        return {KeyPressMeaning::Kind::Break, {}};
    }
    if (press.character != 0 && (held.altGraph || (!held.ctrl && !held.alt))) {
        return pcKey(pcKeyOfCharacter(press.character));
    }
    for (const NamedKey& named : NamedKeys) {
        if (named.name != press.name) continue;
        if (held.alt) return pcKey(UnknownKey);
        if (held.ctrl) return pcKey(withCtrl(named.plain));
        if (held.shift && named.plain == characterKey(TabCode)) {
            return pcKey(extendedKey(ShiftTabScanCode));
        }
        return pcKey(named.plain);
    }
    if (press.character == 0) return {};     // modifiers alone, dead keys, keys of no PC
    if (held.ctrl && held.shift) return {};  // the browser's: its tools, a closed tab again
    if (held.alt) return altCombination(press);
    return ctrlCombination(press);
}

}  // namespace brisalven

#include "platform/browser/browser_keys.h"

#include <string_view>

namespace brisalven {

namespace {

// The browser's Ctrl+letter shortcuts whose letters the line editor has no use for: B, F, J, K
// and L it refuses, the others it types as control glyphs.
constexpr std::string_view BrowserCtrlLetters = "BDFJKLOPSTUVW";

// The letter of a key by its place, whatever the layout types on it.
char letterAt(std::string_view place) {
    if (place.size() == 4 && place.substr(0, 3) == "Key") return place[3];
    return 0;
}

}  // namespace

bool leftToTheBrowser(const NamedKeyPress& press) {
    const KeyModifiers& held = press.modifiers;
    if (held.altGraph) return false;
    if (held.alt) return true;
    if (press.name == "F3" || press.name == "F5" || press.name == "F6") return true;
    if (press.name == "Tab" && held.shift && !held.ctrl) return true;
    if (press.name == "Insert" && held.shift) return true;
    if (held.ctrl && !held.shift) {
        char letter = letterAt(press.place);
        if (letter == 0 && press.character < 0x80) {
            letter = static_cast<char>(press.character);
            if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
        }
        return letter != 0 && BrowserCtrlLetters.find(letter) != std::string_view::npos;
    }
    return false;
}

}  // namespace brisalven

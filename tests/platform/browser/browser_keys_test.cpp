/*
 * Checks the decision whether a key press is left to the browser or kept for the program. Each row
 * of one table describes a press by key name, character, physical key and modifiers, and gives the
 * expected answer.
 */
#include "platform/browser/browser_keys.h"

#include <gtest/gtest.h>

namespace brisalven {
namespace {

constexpr KeyModifiers None{};
constexpr KeyModifiers Shift{.shift = true};
constexpr KeyModifiers Ctrl{.ctrl = true};
constexpr KeyModifiers Alt{.alt = true};
// Ctrl and Alt are set along with AltGraph, so a rule that looked at those two alone would take a
// typed @ for a shortcut.
constexpr KeyModifiers AltGr{.ctrl = true, .alt = true, .altGraph = true};

struct BrowserKeyCase {
    const char* what;
    NamedKeyPress press;
    // True when the browser should act on the press. False does not promise that the program
    // accepts the key, as the refused Home and F1 show.
    bool browsers;
};

TEST(BrowserKeys, TheBrowserKeepsItsShortcutsAndTheProgramItsKeys) {
    // Several rows differ only in a modifier, such as Tab and Shift+Tab. In the Cyrillic row only
    // the physical code KeyL still tells that this is Ctrl+L.
    const BrowserKeyCase cases[] = {
        {"Ctrl+L, the address bar", {"l", 'l', "KeyL", Ctrl}, true},
        {"Ctrl+F, find", {"f", 'f', "KeyF", Ctrl}, true},
        {"Ctrl+P, print", {"p", 'p', "KeyP", Ctrl}, true},
        {"Ctrl+S, save", {"s", 's', "KeyS", Ctrl}, true},
        {"Ctrl+D, a bookmark", {"d", 'd', "KeyD", Ctrl}, true},
        {"Ctrl+V, the paste", {"v", 'v', "KeyV", Ctrl}, true},
        {"Ctrl+L on a Cyrillic layout", {"д", U'д', "KeyL", Ctrl}, true},
        {"Alt+D", {"d", 'd', "KeyD", Alt}, true},
        {"Alt+Left, back", {"ArrowLeft", 0, "ArrowLeft", Alt}, true},
        {"F5, reload", {"F5", 0, "F5", None}, true},
        {"Ctrl+F5", {"F5", 0, "F5", Ctrl}, true},
        {"F6, out of the page", {"F6", 0, "F6", None}, true},
        {"Shift+Tab, out of the screen", {"Tab", 0, "Tab", Shift}, true},
        {"Shift+Ins, the paste", {"Insert", 0, "Insert", Shift}, true},
        {"Tab", {"Tab", 0, "Tab", None}, false},
        {"Ins", {"Insert", 0, "Insert", None}, false},
        {"Ctrl+R, insert mode", {"r", 'r', "KeyR", Ctrl}, false},
        {"Ctrl+E, erase to the end", {"e", 'e', "KeyE", Ctrl}, false},
        {"Ctrl+N, the end", {"n", 'n', "KeyN", Ctrl}, false},
        {"Ctrl+C, the break", {"c", 'c', "KeyC", Ctrl}, false},
        {"Ctrl+G, the bell", {"g", 'g', "KeyG", Ctrl}, false},
        {"the left arrow", {"ArrowLeft", 0, "ArrowLeft", None}, false},
        {"Home, refused", {"Home", 0, "Home", None}, false},
        {"F1, refused", {"F1", 0, "F1", None}, false},
        {"a digit", {"7", '7', "Digit7", None}, false},
        {"AltGr types a character", {"@", '@', "KeyQ", AltGr}, false},
    };
    for (const BrowserKeyCase& c : cases)
        EXPECT_EQ(leftToTheBrowser(c.press), c.browsers) << c.what;
}

}  // namespace
}  // namespace brisalven

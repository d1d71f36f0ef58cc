/*
 * Checks what a key press means to a PC program: a key code, a break, or nothing of ours. Tables
 * of PressCase pair a press, given by name, character, place and modifiers, with the meaning
 * expected; each press goes through meaningOf and a mismatch prints the case's label. The last
 * test asks altCombinationKey directly, by character, for the letters and digits.
 */
#include "platform/common/key_names.h"

#include <gtest/gtest.h>

#include <string>

namespace brisalven {
namespace {

using Kind = KeyPressMeaning::Kind;

constexpr KeyModifiers None{};
constexpr KeyModifiers Shift{.shift = true};
constexpr KeyModifiers Ctrl{.ctrl = true};
constexpr KeyModifiers Alt{.alt = true};
constexpr KeyModifiers Meta{.meta = true};
constexpr KeyModifiers CtrlShift{.shift = true, .ctrl = true};
// A press with AltGr carries the ctrl and alt flags too, so altGraph has to win over both: '@'
// typed this way is expected as the plain character, not as a Ctrl or Alt combination.
constexpr KeyModifiers AltGr{.ctrl = true, .alt = true, .altGraph = true};

// A key without a character has 0 in the first half of the pair and its scan code in the second:
// 0x4B gives Key{0, 0x4B}.
KeyPressMeaning extended(int scanCode) {
    return {Kind::PcKey, Key{0, static_cast<std::uint8_t>(scanCode)}};
}
// The reverse pair, character first: '7' gives Key{55, 0}. The int parameter lets codes above 127,
// such as 130, through unchanged.
KeyPressMeaning code(int c) {
    return {Kind::PcKey, Key{static_cast<std::uint8_t>(c), 0}};
}
constexpr KeyPressMeaning NotOurs{};
// Still a PcKey, so it differs from NotOurs: the press is taken, but has no PC key of its own, as
// with Alt+F4 or Ctrl+Up.
const KeyPressMeaning Unknown = extended(0xFF);

// A key that types a character: its name is that character.
NamedKeyPress typing(const char* name, char32_t character, const char* place,
                     KeyModifiers modifiers = None) {
    return {name, character, place, modifiers};
}
// The character is 0 because these keys type none; the place is given only in a few cases, such as
// Pause.
NamedKeyPress named(const char* name, KeyModifiers modifiers = None, const char* place = "") {
    return {name, 0, place, modifiers};
}

struct PressCase {
    const char* what;
    NamedKeyPress press;
    KeyPressMeaning meaning;
};

// Modifiers work key by key: Shift leaves an arrow alone but turns Tab from code 9 into scan code
// 0x0F, and Ctrl turns Left from 0x4B into 0x73 and Enter from 13 into 10.
TEST(KeyNames, KeysMeanWhatThePcKeyboardGives) {
    const PressCase cases[] = {
        {"Left", named("ArrowLeft"), extended(0x4B)},
        {"Right", named("ArrowRight"), extended(0x4D)},
        {"Up", named("ArrowUp"), extended(0x48)},
        {"Down", named("ArrowDown"), extended(0x50)},
        {"Home", named("Home"), extended(0x47)},
        {"End", named("End"), extended(0x4F)},
        {"PgUp", named("PageUp"), extended(0x49)},
        {"PgDn", named("PageDown"), extended(0x51)},
        {"Ins", named("Insert"), extended(0x52)},
        {"Del", named("Delete"), extended(0x53)},
        {"Shift does not change an arrow", named("ArrowLeft", Shift), extended(0x4B)},
        {"Ctrl+Left", named("ArrowLeft", Ctrl), extended(0x73)},
        {"Ctrl+Right", named("ArrowRight", Ctrl), extended(0x74)},
        {"Ctrl+Home", named("Home", Ctrl), extended(0x77)},
        {"Ctrl+End", named("End", Ctrl), extended(0x75)},
        {"Ctrl+PgDn", named("PageDown", Ctrl), extended(0x76)},
        {"Ctrl+Up", named("ArrowUp", Ctrl), Unknown},
        {"Backspace", named("Backspace"), code(8)},
        {"Tab", named("Tab"), code(9)},
        {"Shift+Tab", named("Tab", Shift), extended(0x0F)},
        {"Esc", named("Escape"), code(27)},
        {"Enter", named("Enter"), code(13)},
        {"Ctrl+Enter", named("Enter", Ctrl), code(10)},
        {"F1", named("F1"), extended(0x3B)},
        {"F10", named("F10"), extended(0x44)},
        {"Alt+Left", named("ArrowLeft", Alt), Unknown},
        {"Alt+F4", named("F4", Alt), Unknown},
    };
    for (const PressCase& c : cases) EXPECT_EQ(meaningOf(c.press), c.meaning) << c.what;
}

// A plain character is looked up in code page 437. Ctrl with a letter gives its number in the
// alphabet, so Z gives 26, and the place decides where the character is not Latin. Alt goes by
// place: 'a' typed on KeyQ gives the scan code of Q, 0x10.
TEST(KeyNames, CharactersAndTheirCombinations) {
    const PressCase cases[] = {
        {"a digit", typing("7", '7', "Digit7"), code('7')},
        {"the space bar", typing(" ", ' ', "Space"), code(' ')},
        {"Shift gives the upper case", typing("E", 'E', "KeyE", Shift), code('E')},
        {"e acute, in code page 437", typing("é", U'é', "Digit2"), code(130)},
        {"the euro sign, not in it", typing("€", U'€', "KeyE", AltGr), Unknown},
        {"AltGr types a character", typing("@", '@', "KeyQ", AltGr), code('@')},
        {"Ctrl+A", typing("a", 'a', "KeyA", Ctrl), code(1)},
        {"Ctrl+C, the typed break", typing("c", 'c', "KeyC", Ctrl), code(3)},
        {"Ctrl+Z", typing("z", 'z', "KeyZ", Ctrl), code(26)},
        {"Ctrl+[", typing("[", '[', "BracketLeft", Ctrl), code(27)},
        {"Ctrl+]", typing("]", ']', "BracketRight", Ctrl), code(29)},
        {"Ctrl+letter on a Cyrillic layout", typing("с", U'с', "KeyC", Ctrl), code(3)},
        {"Alt+letter by its place", typing("a", 'a', "KeyQ", Alt), extended(0x10)},
        {"Alt+A", typing("a", 'a', "KeyA", Alt), extended(0x1E)},
        {"Alt+M", typing("m", 'm', "KeyM", Alt), extended(0x32)},
        {"Alt+1", typing("1", '1', "Digit1", Alt), extended(0x78)},
        {"Alt+0", typing("0", '0', "Digit0", Alt), extended(0x81)},
        {"Alt with a sign", typing("-", '-', "Minus", Alt), Unknown},
    };
    for (const PressCase& c : cases) EXPECT_EQ(meaningOf(c.press), c.meaning) << c.what;
}

TEST(KeyNames, TheBreakAndWhatIsLeftToTheBrowser) {
    const PressCase cases[] = {
        {"Ctrl+Break", named("Cancel", Ctrl, "Pause"), {Kind::Break, {}}},
        {"Ctrl+Pause", named("Pause", Ctrl, "Pause"), {Kind::Break, {}}},
        {"Pause alone", named("Pause"), NotOurs},
        {"F11, full screen", named("F11"), NotOurs},
        {"F12, the browser's tools", named("F12"), NotOurs},
        {"Ctrl+Shift+I", typing("I", 'I', "KeyI", CtrlShift), NotOurs},
        {"Ctrl+1, a tab", typing("1", '1', "Digit1", Ctrl), NotOurs},
        {"Ctrl+plus, zoom", typing("+", '+', "Equal", Ctrl), NotOurs},
        {"Meta+C", typing("c", 'c', "KeyC", Meta), NotOurs},
        {"Shift alone", named("Shift", Shift, "ShiftLeft"), NotOurs},
        {"a dead key", named("Dead", None, "BracketLeft"), NotOurs},
        {"an input method at work", named("Process"), NotOurs},
        {"a key of no PC", named("AudioVolumeUp"), NotOurs},
    };
    for (const PressCase& c : cases) EXPECT_EQ(meaningOf(c.press), c.meaning) << c.what;
}

TEST(KeyNames, TheAltKeysOfEveryLetterAndDigit) {
    const std::string letters = "QWERTYUIOPASDFGHJKLZXCVBNM";
    // Runs parallel to `letters`, one code for each in keyboard order. The codes jump between
    // rows: Q to P are 0x10 to 0x19, A to L 0x1E to 0x26, Z to M 0x2C to 0x32.
    const int scanCodes[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18,
                             0x19, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25,
                             0x26, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32};
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const char32_t lower = static_cast<char32_t>(letters[i] - 'A' + 'a');
        EXPECT_EQ(altCombinationKey(lower), extended(scanCodes[i]).key) << letters[i];
        EXPECT_EQ(altCombinationKey(static_cast<char32_t>(letters[i])), extended(scanCodes[i]).key);
    }
    // '1' to '9' give 0x78 to 0x80. '0' stands after '9' on the keyboard, so it takes 0x81 and is
    // checked apart; by this formula it would get 0x77, which is Ctrl+Home.
    for (char digit = '1'; digit <= '9'; ++digit) {
        EXPECT_EQ(altCombinationKey(static_cast<char32_t>(digit)),
                  extended(0x78 + digit - '1').key);
    }
    EXPECT_EQ(altCombinationKey('0'), extended(0x81).key);
    EXPECT_EQ(altCombinationKey(U'é'), Unknown.key);
}

}  // namespace
}  // namespace brisalven

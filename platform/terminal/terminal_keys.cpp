#include "platform/terminal/terminal_keys.h"

#include <curses.h>

#include <charconv>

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
    if (character == 0 || character == NotACharacter) return UnknownKey;  // also Ctrl+Space
    if (character < 32) return Key{static_cast<std::uint8_t>(character), 0};
    return pcKeyOfCharacter(static_cast<char32_t>(character));
}

EscapeSequenceReader::Step EscapeSequenceReader::add(int character) {
    const bool started = !bytes.empty() || tooLong;
    auto keep = [this](int c) {
        if (bytes.size() < MaxKept) {
            bytes += static_cast<char>(c);
        } else {
            tooLong = true;
        }
    };
    if (!started) {
        if (character != '[' && character != 'O') return Step::Broken;
        keep(character);
        return Step::More;
    }
    const bool final = character >= 0x40 && character <= 0x7E;
    if (final) {
        keep(character);
        return Step::Complete;
    }
    const bool parameter = character >= 0x30 && character <= 0x3F;
    const bool intermediate = character >= 0x20 && character <= 0x2F;
    // Parameters come before intermediates.
    const bool afterIntermediate =
        bytes.size() > 1 && static_cast<unsigned char>(bytes.back()) <= 0x2F;
    if (intermediate || (parameter && !afterIntermediate)) {
        keep(character);
        return Step::More;
    }
    return Step::Broken;
}

namespace {

// The keys of the xterm-style forms: by the final byte of Esc [ or Esc O (A, B, ...), or by the
// number of Esc [ number ~. A key's Ctrl form is the one rule every host shares (withCtrl).
struct SequenceKey {
    int selector;  // a final byte, or the number before ~
    std::uint8_t scanCode;
};

constexpr SequenceKey LetterKeys[] = {
    {'A', UpScanCode},     {'B', DownScanCode},   {'C', RightScanCode}, {'D', LeftScanCode},
    {'H', HomeScanCode},   {'F', EndScanCode},    {'P', F1ScanCode},    {'Q', F1ScanCode + 1},
    {'R', F1ScanCode + 2}, {'S', F1ScanCode + 3},
};

constexpr SequenceKey TildeKeys[] = {
    {1, HomeScanCode},    {2, InsertScanCode},   {3, DeleteScanCode},  {4, EndScanCode},
    {5, PageUpScanCode},  {6, PageDownScanCode}, {7, HomeScanCode},    {8, EndScanCode},
    {11, F1ScanCode},     {12, F1ScanCode + 1},  {13, F1ScanCode + 2}, {14, F1ScanCode + 3},
    {15, F1ScanCode + 4}, {17, F1ScanCode + 5},  {18, F1ScanCode + 6}, {19, F1ScanCode + 7},
    {20, F1ScanCode + 8}, {21, F1ScanCode + 9},  {23, F11ScanCode},    {24, F12ScanCode},
};

// The modifier parameter: 1 none, 5 Ctrl; Shift, Alt and the rest give keys the editor refuses,
// as they do where terminfo names them.
enum class Modifier { None, Ctrl, Other };

Modifier modifierOf(std::string_view parameter) {
    if (parameter.empty() || parameter == "1") return Modifier::None;
    if (parameter == "5") return Modifier::Ctrl;
    return Modifier::Other;
}

Key keyFrom(const SequenceKey& key, Modifier modifier) {
    switch (modifier) {
        case Modifier::None:
            return extendedKey(key.scanCode);
        case Modifier::Ctrl:
            return withCtrl(extendedKey(key.scanCode));
        case Modifier::Other:
            break;
    }
    return UnknownKey;
}

// Whole numbers only: "" for a parameter left out.
bool isNumber(std::string_view text) {
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return text.size() <= 3;
}

int numberOf(std::string_view text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Esc O and a final byte: the cursor keys and F1 to F4; rxvt's Ctrl+arrows (a to d); the
// keypad in application mode (Enter, and the characters of its keys).
Key keyOfSs3(char final) {
    if (final == 'M') return characterKey(EnterCode);
    if (final == 'c') return extendedKey(CtrlRightScanCode);
    if (final == 'd') return extendedKey(CtrlLeftScanCode);
    if (final >= 'j' && final <= 'y')
        return characterKey(static_cast<std::uint8_t>(final - 'j' + '*'));
    if (final == 'X') return characterKey('=');
    for (const SequenceKey& key : LetterKeys) {
        if (key.selector == final) return extendedKey(key.scanCode);
    }
    return UnknownKey;
}

}  // namespace

Key keyOfEscapeSequence(std::string_view afterEsc) {
    if (afterEsc.size() < 2) return UnknownKey;
    const char final = afterEsc.back();
    if (afterEsc[0] == 'O') return afterEsc.size() == 2 ? keyOfSs3(final) : UnknownKey;
    // Esc [ then "number;modifier" and the final byte; either part may be left out.
    const std::string_view parameters = afterEsc.substr(1, afterEsc.size() - 2);
    const std::size_t semicolon = parameters.find(';');
    const std::string_view first = parameters.substr(0, semicolon);
    const std::string_view modifier =
        semicolon == std::string_view::npos ? std::string_view{} : parameters.substr(semicolon + 1);
    if (!isNumber(first) || !isNumber(modifier)) return UnknownKey;
    if (final == 'Z' && parameters.empty()) return extendedKey(ShiftTabScanCode);
    if (final == '~') {
        for (const SequenceKey& key : TildeKeys) {
            if (key.selector == numberOf(first)) return keyFrom(key, modifierOf(modifier));
        }
        return UnknownKey;
    }
    if (!first.empty() && first != "1") return UnknownKey;
    for (const SequenceKey& key : LetterKeys) {
        if (key.selector == final) return keyFrom(key, modifierOf(modifier));
    }
    return UnknownKey;
}

int escDelayOf(const char* environmentValue) {
    constexpr int DefaultEscDelayMs = 25;
    if (environmentValue == nullptr || *environmentValue == '\0') return DefaultEscDelayMs;
    const std::string_view text(environmentValue);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < 0 || value > 10000) {
        return DefaultEscDelayMs;
    }
    return value;
}

}  // namespace brisalven

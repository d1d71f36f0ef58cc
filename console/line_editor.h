#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/host.h"
#include "console/screen.h"
#include "console/tone_queue.h"

namespace brisalven {

inline constexpr int MaxEntryLength = 255;

// The one line buffer of every entry: the characters (codes 1 to 255) and, once accepted,
// a 0 byte right behind the last one.
using EntryLine = std::array<char, MaxEntryLength + 1>;

// The editing state of the entry being typed. Its start and saved positions live in the
// Screen (editStart, editSaved), because scrolling moves them with the text.
struct EditState {
    Position end;    // just behind the last character: where the next appended one goes
    int length = 0;  // 0 to MaxEntryLength
    int index = 0;   // the cursor's place in the line, 0 to length
};

struct LineEditor {
    EntryLine line{};
    EditState state;
    bool insertMode = false;  // kept from entry to entry; Enter switches it off
};

// What an entry works with: the screen it echoes on, the keyboard and the pending break, and
// the speaker for the refusal beep.
struct EntryDevices {
    Screen& screen;
    Host& host;
    PendingBreak& pendingBreak;
    ToneQueue& tones;
};

// Thrown when the entry takes a break (Ctrl+Break pending, or Ctrl+C typed); whoever owns the
// run ends it with "*Break*".
struct BreakTaken {};

enum class EditAction {
    Accept,
    Backspace,
    DeleteAtCursor,
    Left,
    Right,
    ToEnd,
    EraseToEnd,
    EraseLine,
    ToggleInsert,
    Tab,
    Break,
    Refuse,
    Type,
};

struct CodeRule {
    std::uint8_t code;
    EditAction action;
    bool endsInsertMode;
};

// The codes with an action of their own; every other code is typed as a character.
inline constexpr std::array<CodeRule, 18> CodeRules{{
    {13, EditAction::Accept, true},
    {8, EditAction::Backspace, false},
    {127, EditAction::DeleteAtCursor, false},
    {29, EditAction::Left, true},
    {28, EditAction::Right, true},
    {14, EditAction::ToEnd, true},
    {5, EditAction::EraseToEnd, true},
    {27, EditAction::EraseLine, true},
    {18, EditAction::ToggleInsert, false},
    {9, EditAction::Tab, false},
    {3, EditAction::Break, true},
    {2, EditAction::Refuse, false},
    {6, EditAction::Refuse, false},
    {10, EditAction::Refuse, false},
    {11, EditAction::Refuse, false},
    {12, EditAction::Refuse, false},
    {30, EditAction::Refuse, false},
    {31, EditAction::Refuse, false},
}};

struct ExtendedKey {
    std::uint8_t scanCode;
    std::uint8_t code;
};

// Extended keys (character code 0) that the editor knows, by PC scan code; the others are
// refused.
inline constexpr std::array<ExtendedKey, 14> ExtendedKeys{{
    {0x4B, 29},   // Left arrow
    {0x4D, 28},   // Right arrow
    {0x1C, 10},   // any key reported with this scan code and character code 0
    {0x74, 6},    // Ctrl+Right arrow
    {0x73, 2},    // Ctrl+Left arrow
    {0x76, 1},    // Ctrl+PgDn
    {0x52, 18},   // Ins
    {0x53, 127},  // Del
    {0x4F, 14},   // End
    {0x75, 5},    // Ctrl+End
    {0x47, 11},   // Home
    {0x77, 12},   // Ctrl+Home
    {0x48, 30},   // Up arrow
    {0x50, 31},   // Down arrow
}};

inline constexpr std::uint8_t BreakCode = 3;

CodeRule ruleOf(std::uint8_t code);
std::optional<std::uint8_t> extendedKeyCode(std::uint8_t scanCode);

// Shows the cursor (in the shape of the mode), presents the screen and waits for one key,
// then hides the cursor. A pending break comes first, as code 3.
Key waitForKey(EntryDevices& devices, bool insertMode);

// Edits one line starting at the cursor and returns it on Enter, with the cursor where the
// user left it. Throws BreakTaken for a break.
std::string_view editLine(LineEditor& editor, EntryDevices& devices);

// 1000 Hz for one clock tick, then 500 Hz for one; returns once the second has started.
// Throws BreakTaken when a break arrives while it waits.
void refusalBeep(EntryDevices& devices);

}  // namespace brisalven

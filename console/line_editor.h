#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/host.h"
#include "console/pc_keys.h"
#include "console/screen.h"
#include "console/tone_player.h"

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

// Keys that were already waiting when the editor came to read them (a paste, a held key's
// repeats) form a burst. A burst's refusals beep once, and that beep is not waited for: a long
// paste into a full line would otherwise cost a beep's time for every key. The refusal of a
// key typed alone is the whole refusalBeep.
struct RefusalBurst {
    bool keyWasWaiting = false;  // the key being handled was waiting before the editor read it
    bool beeped = false;         // a refusal has beeped in this burst
};

struct LineEditor {
    EntryLine line{};
    EditState state;
    bool insertMode = false;  // kept from entry to entry; Enter switches it off
    RefusalBurst burst;
};

// The codes of keys the host handed over typed ahead, taken one by one.
struct KeysAhead {
    std::array<std::uint8_t, 256> codes{};
    std::size_t next = 0;
    std::size_t count = 0;
};

// What an entry works with: the screen it echoes on, the keyboard and the pending break, the
// speaker for the refusal beep, and the keys typed ahead.
struct EntryDevices {
    Screen& screen;
    Host& host;
    PendingBreak& pendingBreak;
    TonePlayer& tones;
    KeysAhead keysAhead{};
    std::vector<std::string>* enteredLines = nullptr;  // see ConsoleOptions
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
    {EnterCode, EditAction::Accept, true},
    {BackspaceCode, EditAction::Backspace, false},
    {DeleteCode, EditAction::DeleteAtCursor, false},
    {CursorLeftCode, EditAction::Left, true},
    {CursorRightCode, EditAction::Right, true},
    {EndCode, EditAction::ToEnd, true},
    {CtrlEndCode, EditAction::EraseToEnd, true},
    {EscCode, EditAction::EraseLine, true},
    {InsertCode, EditAction::ToggleInsert, false},
    {TabCode, EditAction::Tab, false},
    {BreakCode, EditAction::Break, true},
    {CtrlLeftCode, EditAction::Refuse, false},
    {CtrlRightCode, EditAction::Refuse, false},
    {LineFeedCode, EditAction::Refuse, false},
    {HomeCode, EditAction::Refuse, false},
    {FormFeedCode, EditAction::Refuse, false},
    {CursorUpCode, EditAction::Refuse, false},
    {CursorDownCode, EditAction::Refuse, false},
}};

struct ExtendedKey {
    std::uint8_t scanCode;
    std::uint8_t code;
};

// Extended keys (character code 0) that the editor knows, by PC scan code; the others are
// refused.
inline constexpr std::array<ExtendedKey, 14> ExtendedKeys{{
    {LeftScanCode, CursorLeftCode},
    {RightScanCode, CursorRightCode},
    {EnterScanCode, LineFeedCode},  // any key reported with this scan code and character code 0
    {CtrlRightScanCode, CtrlRightCode},
    {CtrlLeftScanCode, CtrlLeftCode},
    {CtrlPageDownScanCode, CtrlPageDownCode},
    {InsertScanCode, InsertCode},
    {DeleteScanCode, DeleteCode},
    {EndScanCode, EndCode},
    {CtrlEndScanCode, CtrlEndCode},
    {HomeScanCode, HomeCode},
    {CtrlHomeScanCode, FormFeedCode},
    {UpScanCode, CursorUpCode},
    {DownScanCode, CursorDownCode},
}};

CodeRule ruleOf(std::uint8_t code);

// The code that an extended key's scan code stands for in the rules, if any.
std::optional<std::uint8_t> extendedKeyCode(std::uint8_t scanCode);

// How many rows that scrolled off the screen the key wait lets pile up, while keys are typed
// ahead, before it hands them to the host.
inline constexpr std::size_t MostRowsHeldBack = 64;

// Shows the cursor (in the shape of the mode), presents the screen and waits for one key,
// then hides the cursor; the tones go on meanwhile. A pending break comes first, as code 3.
Key waitForKey(EntryDevices& devices, bool insertMode);

// The edits of a line apart from the key wait, so that keys can be fed to them without a
// host: startEdit at the cursor, then feedKey with each key's code (nothing for an extended key
// the editor does not know). A refused key is only told; whoever fed it beeps.
enum class KeyOutcome { Edited, Refused, Accepted, Break };
void startEdit(LineEditor& editor, Screen& screen);
KeyOutcome feedKey(LineEditor& editor, Screen& screen, std::optional<std::uint8_t> code);

// Edits one line starting at the cursor and returns it on Enter, with the cursor where the
// user left it: the key wait (tones, a pending break, keys typed ahead by the batch) feeding
// the edits. Throws BreakTaken for a break.
std::string_view editLine(LineEditor& editor, EntryDevices& devices);

inline constexpr std::array<Tone, 2> RefusalTones{RefusalHighTone, RefusalLowTone};

// 1000 Hz for one clock tick, then 500 Hz for one; returns once the second has started.
// Throws BreakTaken when a break arrives while it waits.
void refusalBeep(EntryDevices& devices);

}  // namespace brisalven

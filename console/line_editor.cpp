#include "console/line_editor.h"

#include <algorithm>
#include <cstring>

#include "runtime/byte_words.h"

namespace brisalven {

namespace {

constexpr int TabSpacing = 8;

void echo(Screen& screen, char character) {
    putChar(screen, static_cast<std::uint8_t>(character));
}

// One place right: from the last column to column 1 of the next row, scrolling off row 24.
void moveRight(Screen& screen) {
    putChar(screen, CursorRightCode);
}

// One place left: from column 1 to the last column of the row above, never above row 1.
void moveLeft(Screen& screen) {
    putChar(screen, CursorLeftCode);
}

// The line being edited and the screen it is echoed on; an edit that refuses its key says so,
// and whoever fed the key beeps.
struct Entry {
    LineEditor& editor;
    Screen& screen;
    EditState& state = editor.state;
    EntryLine& line = editor.line;
    bool refused = false;
};

void refuse(Entry& entry) {
    entry.refused = true;
}

// The beep of a refused key: the whole refusalBeep for a key typed alone, one beep a burst
// otherwise.
void beepRefusal(Entry& entry, EntryDevices& devices) {
    entry.refused = false;
    RefusalBurst& burst = entry.editor.burst;
    if (!burst.keyWasWaiting) {
        refusalBeep(devices);
    } else if (!burst.beeped) {
        playTones(devices.tones, RefusalTones);
    }
    burst.beeped = true;
}

// Typing in insert mode with the cursor inside the line.
void insertCharacter(Entry& entry, char character) {
    EditState& state = entry.state;
    Screen& screen = entry.screen;
    if (state.length == MaxEntryLength) {
        refuse(entry);
        return;
    }
    screen.editSaved = screen.cursor;
    char* const at = entry.line.data() + state.index;
    std::copy_backward(at, entry.line.data() + state.length, entry.line.data() + state.length + 1);
    *at = character;
    ++state.length;
    for (int i = state.index; i < state.length; ++i) echo(screen, entry.line[i]);
    state.end = screen.cursor;
    moveCursor(screen, screen.editSaved);
    moveRight(screen);
    ++state.index;
}

// Inline, with the insertion apart: typing over the line or at its end is what every typed key
// does.
inline void typeCharacter(Entry& entry, char character) {
    EditState& state = entry.state;
    Screen& screen = entry.screen;
    if (entry.editor.insertMode && state.index != state.length) {
        insertCharacter(entry, character);
        return;
    }
    if (state.index == MaxEntryLength) {
        refuse(entry);
        return;
    }
    entry.line[state.index] = character;
    echo(screen, character);
    ++state.index;
    if (state.index > state.length) {
        state.length = state.index;
        state.end = screen.cursor;
    }
}

void deleteAtIndex(Entry& entry) {
    EditState& state = entry.state;
    Screen& screen = entry.screen;
    screen.editSaved = screen.cursor;
    char* const at = entry.line.data() + state.index;
    std::copy(at + 1, entry.line.data() + state.length, at);
    --state.length;
    for (int i = state.index; i < state.length; ++i) echo(screen, entry.line[i]);
    echo(screen, ' ');
    moveCursor(screen, screen.editSaved);
    state.end = positionBefore(state.end, screen.width);
}

void eraseToEnd(Entry& entry) {
    EditState& state = entry.state;
    Screen& screen = entry.screen;
    screen.editSaved = screen.cursor;
    for (int i = state.index; i < state.length; ++i) echo(screen, ' ');
    moveCursor(screen, screen.editSaved);
    state.length = state.index;
    state.end = screen.cursor;
}

void eraseLine(Entry& entry) {
    EditState& state = entry.state;
    Screen& screen = entry.screen;
    moveCursor(screen, screen.editStart);
    for (int i = 0; i < state.length; ++i) echo(screen, ' ');
    moveCursor(screen, screen.editStart);
    state = EditState{screen.cursor, 0, 0};
}

void typeTab(Entry& entry) {
    const int blanks = TabSpacing - entry.screen.cursor.column % TabSpacing;
    if (entry.state.length + blanks >= MaxEntryLength) {
        refuse(entry);
        return;
    }
    for (int i = 0; i < blanks; ++i) typeCharacter(entry, ' ');
}

// The code a key stands for; nothing for an extended key the editor does not know.
std::optional<std::uint8_t> codeOf(Key key) {
    if (key.code != 0) return key.code;
    return extendedKeyCode(key.scanCode);
}

}  // namespace

namespace {

// The rule of every code, looked up by the code itself: the editor takes one for every key.
constexpr std::array<CodeRule, 256> RulesByCode = [] {
    std::array<CodeRule, 256> rules{};
    for (std::size_t code = 0; code < rules.size(); ++code)
        rules[code] = CodeRule{static_cast<std::uint8_t>(code), EditAction::Type, false};
    for (const CodeRule& rule : CodeRules) rules[rule.code] = rule;
    return rules;
}();

}  // namespace

CodeRule ruleOf(std::uint8_t code) {
    return RulesByCode[code];
}

std::optional<std::uint8_t> extendedKeyCode(std::uint8_t scanCode) {
    const auto* found =
        std::find_if(ExtendedKeys.begin(), ExtendedKeys.end(),
                     [scanCode](const ExtendedKey& key) { return key.scanCode == scanCode; });
    if (found == ExtendedKeys.end()) return std::nullopt;
    return found->code;
}

namespace {

// Whether a key typed ahead is at hand, asking the host for a new batch once the last is used.
bool keyAtHand(EntryDevices& devices) {
    KeysAhead& ahead = devices.keysAhead;
    if (ahead.next < ahead.count) return true;
    ahead.next = 0;
    ahead.count = devices.host.takeCodesAhead(ahead.codes);
    return ahead.count > 0;
}

Key nextKeyAhead(EntryDevices& devices) {
    return characterKey(devices.keysAhead.codes[devices.keysAhead.next++]);
}

// A key typed ahead, at hand or with the host.
bool keyWaiting(EntryDevices& devices) {
    return keyAtHand(devices) || devices.host.keyWaiting();
}

}  // namespace

Key waitForKey(EntryDevices& devices, bool insertMode) {
    setCursorVisible(devices.screen, true);
    devices.screen.insertCursor = insertMode;
    // Keys typed ahead (a pipe, a paste) are taken without showing the screen before each one;
    // it is shown once the program really waits, and the rows that scroll off meanwhile are
    // handed over before they pile up.
    if (!keyWaiting(devices) || devices.screen.scrolledOffRows.size() >= MostRowsHeldBack)
        devices.host.present(devices.screen);
    Key key;
    const std::optional<HostTime> noDeadline;
    while (true) {
        // The key wait comes by for every key, and mostly with no break and no tone.
        if (!devices.pendingBreak.isPending() && isIdle(devices.tones.queue)) [[likely]] {
            if (keyAtHand(devices)) {
                key = nextKeyAhead(devices);
                break;
            }
            if (const auto typed = devices.host.waitKey(devices.pendingBreak, noDeadline)) {
                key = *typed;
                break;
            }
            continue;
        }
        const std::optional<HostTime> nextLook = serviceTones(devices.tones);
        if (devices.pendingBreak.take()) {
            key = characterKey(BreakCode);
            break;
        }
        if (keyAtHand(devices)) {
            key = nextKeyAhead(devices);
            break;
        }
        if (const auto typed = devices.host.waitKey(devices.pendingBreak, nextLook)) {
            key = *typed;
            break;
        }
    }
    setCursorVisible(devices.screen, false);
    return key;
}

void refusalBeep(EntryDevices& devices) {
    if (!playUntilLastStarts(devices.tones, RefusalTones)) {
        devices.pendingBreak.take();
        throw BreakTaken{};
    }
}

namespace {

// Characters typed ahead, taken in a run as each key wait and typeCharacter would take them:
// with keys waiting, a wait shows nothing and only hands the next one over, so the run skips it
// for as long as no break is pending, no tone sounds and the rows that scrolled off do not
// pile up. Any other key ends the run and comes through the key wait.
bool canTypeAhead(const EntryDevices& devices) {
    return !devices.pendingBreak.isPending() && isIdle(devices.tones.queue) &&
           devices.screen.scrolledOffRows.size() < MostRowsHeldBack;
}

// The codes such a run takes at once, looked up by the code: printable and typed as such.
constexpr std::array<bool, 256> JoinsRun = [] {
    std::array<bool, 256> joins{};
    for (std::size_t code = 0; code < joins.size(); ++code)
        joins[code] = !isControlChar(static_cast<std::uint8_t>(code)) &&
                      RulesByCode[code].action == EditAction::Type;
    return joins;
}();

constexpr bool printableAsciiJoinsRun() {
    for (int code = ' '; code <= '~'; ++code)
        if (!JoinsRun[static_cast<std::size_t>(code)]) return false;
    return true;
}
static_assert(printableAsciiJoinsRun(), "a run takes printable ASCII eight codes at a time");

// The bulk of such a run, printable characters at the end of the line, found first and then
// appended at once as typeCharacter and putGlyph do it one by one.
void appendKeysAhead(Entry& entry, EntryDevices& devices) {
    KeysAhead& ahead = devices.keysAhead;
    EditState& state = entry.state;
    Screen& screen = entry.screen;
    if (state.index != state.length || !canTypeAhead(devices)) return;
    // The run ends at the last key at hand, at the entry's limit, or where the cursor wraps; only
    // its last key can wrap. A break is looked for once per run, above: a run is at most a row.
    const std::size_t room =
        std::min({ahead.count - ahead.next, static_cast<std::size_t>(MaxEntryLength - state.index),
                  roomBeforeWrap(screen)});
    const std::uint8_t* const codes = ahead.codes.data() + ahead.next;
    std::size_t run = 0;
    while (room - run >= sizeof(std::uint64_t) && areEightPrintableAscii(eightBytesAt(codes + run)))
        run += sizeof(std::uint64_t);
    while (run < room && JoinsRun[codes[run]]) ++run;
    if (run == 0) return;
    std::memcpy(entry.line.data() + state.index, codes, run);
    putGlyphs(screen, codes, run);  // the rest of the run, if any, through typeKeysAhead's loop
    ahead.next += run;
    entry.editor.burst.keyWasWaiting = true;
    state.index += static_cast<int>(run);
    state.length = state.index;
    state.end = screen.cursor;
}

void typeKeysAhead(Entry& entry, EntryDevices& devices) {
    KeysAhead& ahead = devices.keysAhead;
    appendKeysAhead(entry, devices);
    while (ahead.next < ahead.count && canTypeAhead(devices)) {
        const std::uint8_t code = ahead.codes[ahead.next];
        if (ruleOf(code).action != EditAction::Type) return;
        ++ahead.next;
        entry.editor.burst.keyWasWaiting = true;
        typeCharacter(entry, static_cast<char>(code));
        if (entry.refused) beepRefusal(entry, devices);
        appendKeysAhead(entry, devices);
    }
}

// What one key does to the line: the edits, without a wait or a tone.
KeyOutcome applyKey(Entry& entry, std::optional<std::uint8_t> code) {
    LineEditor& editor = entry.editor;
    Screen& screen = entry.screen;
    EditState& state = editor.state;
    if (!code) return KeyOutcome::Refused;
    const CodeRule rule = ruleOf(*code);
    if (rule.endsInsertMode) editor.insertMode = false;
    switch (rule.action) {
        case EditAction::Accept:
            editor.line[state.length] = 0;
            return KeyOutcome::Accepted;
        case EditAction::Backspace:
            if (state.index > 0) {
                moveLeft(screen);
                --state.index;
                deleteAtIndex(entry);
            }
            break;
        case EditAction::DeleteAtCursor:
            if (state.index < state.length) deleteAtIndex(entry);
            break;
        case EditAction::Left:
            if (state.index > 0) {
                --state.index;
                moveLeft(screen);
            }
            break;
        case EditAction::Right:
            if (state.index < state.length) {
                ++state.index;
                moveRight(screen);
            }
            break;
        case EditAction::ToEnd:
            moveCursor(screen, state.end);
            state.index = state.length;
            break;
        case EditAction::EraseToEnd:
            eraseToEnd(entry);
            break;
        case EditAction::EraseLine:
            eraseLine(entry);
            break;
        case EditAction::ToggleInsert:
            editor.insertMode = !editor.insertMode;
            break;
        case EditAction::Tab:
            typeTab(entry);
            break;
        case EditAction::Break:
            return KeyOutcome::Break;
        case EditAction::Refuse:
            refuse(entry);
            break;
        case EditAction::Type:
            typeCharacter(entry, static_cast<char>(*code));
            break;
    }
    return entry.refused ? KeyOutcome::Refused : KeyOutcome::Edited;
}

}  // namespace

void startEdit(LineEditor& editor, Screen& screen) {
    screen.editStart = screen.cursor;
    screen.editSaved = screen.cursor;
    editor.state = EditState{screen.cursor, 0, 0};
}

KeyOutcome feedKey(LineEditor& editor, Screen& screen, std::optional<std::uint8_t> code) {
    Entry entry{editor, screen};
    return applyKey(entry, code);
}

std::string_view editLine(LineEditor& editor, EntryDevices& devices) {
    Entry entry{editor, devices.screen};
    startEdit(editor, devices.screen);
    while (true) {
        typeKeysAhead(entry, devices);
        editor.burst.keyWasWaiting = keyWaiting(devices);
        if (!editor.burst.keyWasWaiting) editor.burst.beeped = false;
        switch (applyKey(entry, codeOf(waitForKey(devices, editor.insertMode)))) {
            case KeyOutcome::Accepted:
                return std::string_view(editor.line.data(),
                                        static_cast<std::size_t>(editor.state.length));
            case KeyOutcome::Break:
                throw BreakTaken{};
            case KeyOutcome::Refused:
                beepRefusal(entry, devices);
                break;
            case KeyOutcome::Edited:
                break;
        }
    }
}

}  // namespace brisalven

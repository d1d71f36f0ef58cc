#include "console/line_editor.h"

#include <algorithm>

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

Position oneBack(Position position, int width) {
    if (position.column > 1) {
        --position.column;
    } else if (position.row > 1) {
        --position.row;
        position.column = width;
    }
    return position;
}

struct Entry {
    LineEditor& editor;
    EntryDevices& devices;
    Screen& screen = devices.screen;
    EditState& state = editor.state;
    EntryLine& line = editor.line;
};

void refuse(Entry& entry) {
    RefusalBurst& burst = entry.editor.burst;
    if (!burst.keyWasWaiting) {
        refusalBeep(entry.devices);
    } else if (!burst.beeped) {
        playTones(entry.devices.tones, RefusalTones);
    }
    burst.beeped = true;
}

void typeCharacter(Entry& entry, char character) {
    EditState& state = entry.state;
    Screen& screen = entry.screen;
    if (!entry.editor.insertMode || state.index == state.length) {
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
        return;
    }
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
    state.end = oneBack(state.end, screen.width);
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

CodeRule ruleOf(std::uint8_t code) {
    const auto* found = std::find_if(CodeRules.begin(), CodeRules.end(),
                                     [code](const CodeRule& rule) { return rule.code == code; });
    return found == CodeRules.end() ? CodeRule{code, EditAction::Type, false} : *found;
}

std::optional<std::uint8_t> extendedKeyCode(std::uint8_t scanCode) {
    const auto* found =
        std::find_if(ExtendedKeys.begin(), ExtendedKeys.end(),
                     [scanCode](const ExtendedKey& key) { return key.scanCode == scanCode; });
    if (found == ExtendedKeys.end()) return std::nullopt;
    return found->code;
}

Key waitForKey(EntryDevices& devices, bool insertMode) {
    setCursorVisible(devices.screen, true);
    devices.screen.insertCursor = insertMode;
    devices.host.present(devices.screen);
    Key key;
    while (true) {
        const std::optional<HostTime> nextLook = serviceTones(devices.tones);
        if (devices.pendingBreak.take()) {
            key = characterKey(BreakCode);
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

std::string_view editLine(LineEditor& editor, EntryDevices& devices) {
    Entry entry{editor, devices};
    Screen& screen = devices.screen;
    EditState& state = editor.state;
    screen.editStart = screen.cursor;
    screen.editSaved = screen.cursor;
    state = EditState{screen.cursor, 0, 0};

    while (true) {
        editor.burst.keyWasWaiting = devices.host.keyWaiting();
        if (!editor.burst.keyWasWaiting) editor.burst.beeped = false;
        const std::optional<std::uint8_t> code = codeOf(waitForKey(devices, editor.insertMode));
        if (!code) {
            refuse(entry);
            continue;
        }
        const CodeRule rule = ruleOf(*code);
        if (rule.endsInsertMode) editor.insertMode = false;
        switch (rule.action) {
            case EditAction::Accept:
                editor.line[state.length] = 0;
                return std::string_view(editor.line.data(), state.length);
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
                throw BreakTaken{};
            case EditAction::Refuse:
                refuse(entry);
                break;
            case EditAction::Type:
                typeCharacter(entry, static_cast<char>(*code));
                break;
        }
    }
}

}  // namespace brisalven

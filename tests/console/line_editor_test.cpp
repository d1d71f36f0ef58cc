#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "console/numeric_entry.h"
#include "entry_fixture.h"
#include "support/screen_text.h"

namespace brisalven {
namespace {

using namespace testing;

// One row of the key table. The prompt takes columns 1 and 2, so the line starts at column 3 and
// two typed characters leave the cursor at {1, 5}. A row that leaves out the last two fields
// expects no beep and the overwrite cursor.
struct EditCase {
    std::string name;
    Keys keys;  // up to and including Enter
    std::string line;
    Position cursor;
    std::string row;  // row 1, behind the prompt "? "
    int beeps = 0;
    bool insertShown = false;  // the cursor shape at the last key wait
};

struct EditResult {
    std::string line;
    bool insertShown = false;
};

// Writes "? " at row 1 and edits one line over the keys.
EditResult editAfterPrompt(EntryFixture& fixture, const Keys& keys) {
    script(fixture.host, keys);
    EditResult result;
    fixture.host.onPresent = [&](const Screen& screen) {
        // Each wait overwrites the value of the one before, so what remains is the shape shown
        // just before Enter was taken. It has to be caught here because Enter itself ends insert
        // mode.
        result.insertShown = screen.insertCursor;
    };
    // The prompt must be written before editLine starts, since the line begins where the cursor
    // then stands; Esc and Left may not go back past that position.
    writeText(fixture.screen, "? ");
    result.line = std::string(editLine(fixture.editor, fixture.devices));
    return result;
}

std::vector<EditCase> editCases() {
    // The Tab rows follow from the screen column, not from the index in the line: blanks run up to
    // the next column divisible by 8. From column 3 that is five blanks, to column 8; from column
    // 8 it is eight, to column 16. Expected rows carry no trailing blanks, so an erased line
    // leaves "?" and not "? ".
    std::vector<EditCase> cases{
        {"TypingAppends", {"12", Enter}, "12", {1, 5}, "? 12"},
        {"EnterAcceptsTheWholeLineWhereverTheCursorIs",
         {"123", LeftArrow, LeftArrow, Enter},
         "123",
         {1, 4},
         "? 123"},
        {"BackspaceDeletesLeftOfTheCursor", {"123", Backspace, Enter}, "12", {1, 5}, "? 12"},
        {"BackspaceInsideTheLineRedrawsTheRest",
         {"123", LeftArrow, Backspace, Enter},
         "13",
         {1, 4},
         "? 13"},
        {"BackspaceAtTheStartDoesNothingAndDoesNotBeep",
         {"1", LeftArrow, Backspace, Backspace, Enter},
         "1",
         {1, 3},
         "? 1"},
        {"DelDeletesAtTheCursor",
         {"123", LeftArrow, LeftArrow, DelKey, Enter},
         "13",
         {1, 4},
         "? 13"},
        {"Code127IsDel",
         {"123", LeftArrow, LeftArrow, LeftArrow, code(127), Enter},
         "23",
         {1, 3},
         "? 23"},
        {"DelAtTheEndDoesNothingAndDoesNotBeep", {"12", DelKey, Enter}, "12", {1, 5}, "? 12"},
        {"LeftAtTheStartDoesNothing", {LeftArrow, "7", Enter}, "7", {1, 4}, "? 7"},
        {"LeftThenOverwrite", {"123", LeftArrow, LeftArrow, "X", Enter}, "1X3", {1, 5}, "? 1X3"},
        {"Code29IsLeft", {"123", code(29), "X", Enter}, "12X", {1, 6}, "? 12X"},
        {"RightMovesWithinTheLine",
         {"123", LeftArrow, LeftArrow, RightArrow, "X", Enter},
         "12X",
         {1, 6},
         "? 12X"},
        {"Code28IsRight",
         {"123", LeftArrow, LeftArrow, code(28), "X", Enter},
         "12X",
         {1, 6},
         "? 12X"},
        {"RightAtTheEndDoesNothing", {"12", RightArrow, "3", Enter}, "123", {1, 6}, "? 123"},
        {"EndGoesToTheEndPosition",
         {"123", LeftArrow, LeftArrow, EndKey, "4", Enter},
         "1234",
         {1, 7},
         "? 1234"},
        {"CtrlNIsEnd", {"123", LeftArrow, LeftArrow, CtrlN, "4", Enter}, "1234", {1, 7}, "? 1234"},
        {"CtrlEndErasesToTheEnd",
         {"12345", LeftArrow, LeftArrow, LeftArrow, CtrlEnd, Enter},
         "12",
         {1, 5},
         "? 12"},
        {"CtrlEIsCtrlEnd",
         {"12345", LeftArrow, LeftArrow, LeftArrow, CtrlE, "9", Enter},
         "129",
         {1, 6},
         "? 129"},
        {"EscErasesTheLineAndLeavesThePrompt", {"123", LeftArrow, Esc, Enter}, "", {1, 3}, "?"},
        {"TypingAfterEscStartsAtTheStart", {"123", Esc, "9", Enter}, "9", {1, 4}, "? 9"},
        {"InsInsertsAtTheCursor",
         {"13", LeftArrow, InsKey, "2", Enter},
         "123",
         {1, 5},
         "? 123",
         0,
         true},
        {"CtrlRIsIns", {"13", LeftArrow, CtrlR, "2", Enter}, "123", {1, 5}, "? 123", 0, true},
        {"InsTwiceIsOverwriteAgain",
         {"13", LeftArrow, InsKey, InsKey, "2", Enter},
         "12",
         {1, 5},
         "? 12"},
        {"InsertModeAtTheEndAppends", {"12", InsKey, "3", Enter}, "123", {1, 6}, "? 123", 0, true},
        {"LeftEndsInsertMode", {"12", InsKey, LeftArrow, "X", Enter}, "1X", {1, 5}, "? 1X"},
        {"RightEndsInsertMode",
         {"12", LeftArrow, LeftArrow, InsKey, RightArrow, "X", Enter},
         "1X",
         {1, 5},
         "? 1X"},
        {"EndEndsInsertMode", {"12", LeftArrow, InsKey, EndKey, Enter}, "12", {1, 5}, "? 12"},
        {"CtrlEndEndsInsertMode", {"12", LeftArrow, InsKey, CtrlEnd, Enter}, "1", {1, 4}, "? 1"},
        {"EscEndsInsertMode", {"12", InsKey, Esc, Enter}, "", {1, 3}, "?"},
        {"ARefusedKeyKeepsInsertMode",
         {"13", LeftArrow, InsKey, HomeKey, "2", Enter},
         "123",
         {1, 5},
         "? 123",
         1,
         true},
        {"TabFromColumn3TypesFiveBlanks", {TabKey, "1", Enter}, "     1", {1, 9}, "?      1"},
        {"TabFromColumn8TypesEightBlanks",
         {"12345", TabKey, "X", Enter},
         "12345        X",
         {1, 17},
         "? 12345        X"},
        {"TabInInsertModeInsertsBlanks",
         {"12", LeftArrow, InsKey, TabKey, Enter},
         "1    2",
         {1, 8},
         "? 1    2",
         0,
         true},
        {"TabInOverwriteModeReplaces",
         {"123456", LeftArrow, LeftArrow, LeftArrow, LeftArrow, LeftArrow, TabKey, Enter},
         "1    6",
         {1, 8},
         "? 1    6"},
        {"CtrlPgDnTypesCode1", {CtrlPgDn, Enter}, "\x01", {1, 4}, "? \x01"},
        {"ControlCodesAreTypedAsCharacters",
         {code(1), code(4), code(15), code(26), Enter},
         "\x01\x04\x0f\x1a",
         {1, 7},
         "? \x01\x04\x0f\x1a"},
        {"Codes128To255AreTypedAsCharacters",
         {code(128), code(176), code(255), Enter},
         "\x80\xb0\xff",
         {1, 6},
         "? \x80\xb0\xff"},
        {"Code7EntersTheLineWithoutMovingTheCursor",
         {"1", code(7), "2", Enter},
         "1\x07"
         "2",
         {1, 5},
         "? 12"},
    };
    // Keys the editor turns down with a beep. They come in both forms, plain character codes and
    // extended keys with a scan code, and become one table row each below.
    const std::vector<std::pair<std::string, Key>> refused{
        {"CtrlB", code(2)},
        {"CtrlF", code(6)},
        {"CtrlJ", code(10)},
        {"CtrlK", code(11)},
        {"CtrlL", code(12)},
        {"Code30", code(30)},
        {"Code31", code(31)},
        {"CtrlLeft", CtrlLeft},
        {"CtrlRight", CtrlRight},
        {"ScanCode1C", ScanCode1C},
        {"Home", HomeKey},
        {"CtrlHome", CtrlHome},
        {"UpArrow", UpArrow},
        {"DownArrow", DownArrow},
        {"F1", F1},
        {"PgUp", PgUp},
        {"AltX", AltX},
        {"ScanCode0", Key{0, 0}},
    };
    for (const auto& [name, key] : refused) {
        // The refused key stands between two ordinary ones. The line "12" with the cursor at
        // column 5 then shows that the key left no character, did not move the cursor and did not
        // end the entry; the last field expects its one beep.
        cases.push_back({name + "IsRefused", {"1", key, "2", Enter}, "12", {1, 5}, "? 12", 1});
    }
    return cases;
}

TEST(EditLine, KeySequences) {
    for (const EditCase& c : editCases()) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps cells, beep counts and unread keys of one case out of
        // the next.
        EntryFixture fixture;
        const EditResult result = editAfterPrompt(fixture, c.keys);
        EXPECT_EQ(result.line, c.line);
        EXPECT_EQ(fixture.screen.cursor, c.cursor);
        EXPECT_EQ(rowText(fixture.screen, 1), c.row);
        // A wrong redraw or erase could spill past the row while row 1 still looks right, so the
        // row below is checked as well.
        EXPECT_EQ(rowText(fixture.screen, 2), "");
        EXPECT_EQ(fixture.host.refusalsStarted(), c.beeps);
        EXPECT_EQ(result.insertShown, c.insertShown);
        // Holds for the rows that expect the insert cursor too: the mode is still on at the last
        // wait, and Enter then switches it off.
        EXPECT_FALSE(fixture.editor.insertMode);
        EXPECT_FALSE(fixture.screen.cursorVisible);
        // Nothing is left over, so the entry ended at the Enter of the case and not at an earlier
        // key.
        EXPECT_EQ(fixture.host.itemsLeft(), 0u);
    }
}

TEST(EditLine, TheCodeTablesAreComplete) {
    // Every code the editor acts on, and the codes of every known extended key.
    for (int c = 0; c < 256; ++c) {
        // Code 0 is not found in either list below, because a string_view made from a literal
        // stops before the terminating zero. The table must therefore give code 0 the Type action
        // and no end of insert mode.
        const auto code = static_cast<std::uint8_t>(c);
        const bool acts = std::string_view(
                              "\x02\x03\x05\x06\x08\x09\x0a\x0b\x0c\x0d\x0e\x12\x1b"
                              "\x1c\x1d\x1e\x1f\x7f")
                              .find(static_cast<char>(code)) != std::string_view::npos;
        // Refused codes such as 2 and 6 count as acting here, since their action is not Type
        // either. Code 7 is missing from the list on purpose of the check: it goes into the line
        // like a character.
        EXPECT_EQ(ruleOf(code).action != EditAction::Type, acts) << c;
        // Backspace (8), Tab (9), Ctrl+R (18) and Del (127) are absent from this list, so they do
        // not end insert mode by this rule; Ctrl+R toggles it instead.
        EXPECT_EQ(ruleOf(code).endsInsertMode,
                  std::string_view("\x03\x05\x0d\x0e\x1b\x1c\x1d").find(static_cast<char>(code)) !=
                      std::string_view::npos)
            << c;
    }
    // Counts the scan codes that map to a character code. A mapping added to or dropped from the
    // table changes the sum, so the expected number has to be changed along with it.
    int known = 0;
    for (int s = 0; s < 256; ++s) known += extendedKeyCode(static_cast<std::uint8_t>(s)) ? 1 : 0;
    EXPECT_EQ(known, 14);
    // Del and Ctrl+PgDn give ordinary codes, 127 and 1. This is why Del acts like a typed code 127
    // and Ctrl+PgDn types the character with code 1.
    EXPECT_EQ(extendedKeyCode(0x53), 127);
    EXPECT_EQ(extendedKeyCode(0x76), 1);
}

TEST(EditLine, TheCursorIsShownOnlyWhileWaitingAndInTheShapeOfTheMode) {
    EntryFixture fixture;
    std::vector<std::pair<bool, bool>> shown;  // visible, insert shape
    fixture.host.onPresent = [&](const Screen& screen) {
        shown.emplace_back(screen.cursorVisible, screen.insertCursor);
    };
    script(fixture.host, {"1", InsKey, "2", Enter});
    editLine(fixture.editor, fixture.devices);
    // Four keys make four waits. The first two come before Ins has been taken and show the
    // overwrite shape; the waits for "2" and for Enter come after it and show the insert shape.
    EXPECT_EQ(shown, (std::vector<std::pair<bool, bool>>{
                         {true, false}, {true, false}, {true, true}, {true, true}}));
    EXPECT_FALSE(fixture.screen.cursorVisible);
}

// 255 characters starting at row 1, column 1 end at row 4, column 15.
TEST(EditLine, The255thCharacterIsAcceptedAndThe256thRefused) {
    EntryFixture fixture;
    const std::string full(MaxEntryLength, '7');
    script(fixture.host, {full, "8", Enter});
    const std::string line(editLine(fixture.editor, fixture.devices));
    EXPECT_EQ(line, full);
    // The terminating zero stands behind the last character, at index 255, so the buffer needs one
    // place more than the longest line.
    EXPECT_EQ(fixture.editor.line[MaxEntryLength], 0);
    EXPECT_EQ(fixture.host.refusalsStarted(), 1);
    // 255 characters are three rows of 80 and 15 more, which puts the cursor at column 16 of row
    // 4. The refused "8" must not move it on.
    EXPECT_EQ(fixture.screen.cursor, (Position{4, 16}));
    EXPECT_EQ(rowText(fixture.screen, 4), std::string(15, '7'));
    EXPECT_EQ(fixture.editor.state.length, MaxEntryLength);
}

// Keys that were already waiting when the editor read them (a paste) beep once for their
// burst, and that beep is not waited for; a key typed alone beeps in full and waits for the
// second tone. The scripted clock tells the waits: each full beep's, to the tick.
TEST(EditLine, RefusalsOfKeysAlreadyWaitingBeepOncePerBurst) {
    // Keys that reach the host together. A pasted group is already waiting when the editor reads
    // it, while the keys of the other kind arrive one at a time; the order of the groups is the
    // order of typing.
    struct Group {
        bool pasted;
        Keys keys;
    };
    struct Case {
        std::string name;
        std::vector<Group> groups;
        std::string line;
        int beeps;
        HostTime waited;
    };
    // 45 keys more than the line can take. All of them are refused in a single burst, so one beep
    // is expected and not 45.
    const std::string overLimit(300, '7');
    const std::vector<Case> cases{
        {"TypedAloneEachBeepsInFull",
         {{false, {HomeKey, HomeKey, Enter}}},
         "",
         2,
         PcClockTick * 3},  // the second waits for the first's low tone, then its own high one
        {"APasteOverTheLimit", {{true, {overLimit, Enter}}}, std::string(255, '7'), 1, {}},
        {"APasteWhoseFirstKeyIsRefused",
         {{true, {HomeKey, "12", UpArrow, F1, Enter}}},
         "12",
         1,
         PcClockTick * 1},  // the first key of a paste was typed alone
        {"EachBurstBeepsOnce",
         {{true, {"1", HomeKey, HomeKey}}, {true, {"2", UpArrow, UpArrow, Enter}}},
         "12",
         2,
         {}},
        {"AKeyTypedAloneAfterABurstBeepsInFull",
         {{true, {"1", HomeKey, HomeKey}}, {false, {HomeKey, Enter}}},
         "1",
         2,
         PcClockTick * 3},  // behind the burst's beep
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntryFixture fixture;
        for (const Group& group : c.groups) {
            group.pasted ? paste(fixture.host, group.keys) : script(fixture.host, group.keys);
        }
        EXPECT_EQ(std::string(editLine(fixture.editor, fixture.devices)), c.line);
        // The clock has to be read before the waitForKey below, which lets time pass while the
        // remaining tones play. The beeps are counted after it, when a tone that the editor did
        // not wait for has had its turn. In the last case the three ticks are two for the burst's
        // beep and one for the first tone of the new one.
        EXPECT_EQ(fixture.host.now(), c.waited);
        waitForKey(fixture.devices, false);  // the script has run out: the tones play out
        EXPECT_EQ(fixture.host.refusalsStarted(), c.beeps);
    }
}

TEST(EditLine, InsertModeRefusesEveryCharacterIntoAFullLine) {
    EntryFixture fixture;
    const std::string full(MaxEntryLength, '7');
    // Both "8" and Tab are tried in insert mode, since a refused key leaves the mode on. End
    // switches it off, so the second Ins turns it on again for the "9" at the end of the line.
    // That makes three refusals.
    script(fixture.host,
           {full, LeftArrow, LeftArrow, InsKey, "8", TabKey, EndKey, InsKey, "9", Enter});
    const std::string line(editLine(fixture.editor, fixture.devices));
    EXPECT_EQ(line, full);
    EXPECT_EQ(fixture.host.refusalsStarted(), 3);
    EXPECT_EQ(rowText(fixture.screen, 4), std::string(15, '7'));
    // A character pushed out behind the 255th would show up in row 4 or here.
    EXPECT_EQ(rowText(fixture.screen, 5), "");
}

// From column 1, a line of 246 characters leaves the cursor at column 7 (one blank to the tab
// column, 247 in all); one more character puts it at column 8, where 8 blanks would make the
// line exactly 255 long, which is refused as well.
TEST(EditLine, TabIsRefusedWhenTheLineWouldReach255) {
    for (const auto& [length, expected, beeps] :
         std::vector<std::tuple<int, int, int>>{{246, 247, 0}, {247, 247, 1}}) {
        SCOPED_TRACE(length);
        EntryFixture fixture;
        // No prompt is written, so the line starts at column 1 and its length alone decides the
        // column at which Tab is pressed.
        script(fixture.host, {std::string(length, '1'), TabKey, Enter});
        const std::string line(editLine(fixture.editor, fixture.devices));
        // Tab is refused as a whole: the line of 247 keeps its length and does not take as many
        // blanks as would still fit.
        EXPECT_EQ(static_cast<int>(line.size()), expected);
        EXPECT_EQ(fixture.host.refusalsStarted(), beeps);
    }
}

TEST(EditLine, BackspaceMovesTheEndPositionBackAcrossRows) {
    EntryFixture fixture;
    // 80 characters fill row 1 and leave the end position at row 2, column 1.
    script(fixture.host,
           {std::string(79, 'A'), "B", Backspace, LeftArrow, LeftArrow, EndKey, "C", Enter});
    const std::string line(editLine(fixture.editor, fixture.devices));
    // After Backspace the line has 79 characters and its end position is row 1, column 80. End
    // must go there: with the old end position, "C" would land in row 2 and leave a gap on the
    // screen.
    EXPECT_EQ(line, std::string(79, 'A') + "C");
    EXPECT_EQ(rowText(fixture.screen, 1), std::string(79, 'A') + "C");
    EXPECT_EQ(fixture.screen.cursor, (Position{2, 1}));
}

// Deleting the first of 82 characters moves the rest back over the row end.
TEST(EditLine, DeleteRedrawsAcrossTheRowEnd) {
    EntryFixture fixture;
    script(fixture.host, {"X", std::string(80, 'A'), "B"});
    // One Left for each of the 82 characters brings the cursor from row 2 back to the "X" in row
    // 1.
    for (int i = 0; i < 82; ++i) fixture.host.press(LeftArrow);
    script(fixture.host, {DelKey, EndKey, "C", Enter});
    const std::string line(editLine(fixture.editor, fixture.devices));
    EXPECT_EQ(line, std::string(80, 'A') + "BC");
    EXPECT_EQ(rowText(fixture.screen, 1), std::string(80, 'A'));
    EXPECT_EQ(rowText(fixture.screen, 2), "BC");
    // After the deletion 81 characters remain, 80 in row 1 and the "B" in row 2. End goes to
    // column 2 of row 2, and "C" leaves the cursor at column 3.
    EXPECT_EQ(fixture.screen.cursor, (Position{2, 3}));
}

// A line of 80 characters behind "? " fills row 1 (78) and takes two cells of row 2.
TEST(EditLine, EditsAcrossTheRowEnd) {
    struct RowEndCase {
        std::string name;
        Keys keys;  // after the 80 characters, up to and including Enter
        std::string line;
        std::string row1;
        std::string row2;
        Position cursor;
        int beeps = 0;
    };
    // The text in front of the last three letters. Behind the prompt it ends at column 79, so the
    // "a" of "abc" stands in column 80 and "bc" in row 2. Two Lefts from the end thus reach row 2,
    // column 1, and three reach column 80 of row 1.
    const std::string a77(77, 'a');
    const std::vector<RowEndCase> cases{
        {"BackspaceFromColumn1OfRow2GoesToColumn80OfRow1",
         {LeftArrow, LeftArrow, Backspace, Enter},
         a77 + "bc",
         "? " + a77 + "b",
         "c",
         {1, 80}},
        {"TheEndPositionFollowsTheDeletionBack",
         {LeftArrow, LeftArrow, Backspace, EndKey, "Z", Enter},
         a77 + "bcZ",
         "? " + a77 + "b",
         "cZ",
         {2, 3}},
        {"DelAtTheEndOfATwoRowLineDoesNothing",
         {DelKey, Enter},
         a77 + "abc",
         "? " + a77 + "a",
         "bc",
         {2, 3}},
        {"InsertingAtColumn80PushesTheRestOntoRow2",
         {LeftArrow, LeftArrow, LeftArrow, InsKey, "X", "Y", EndKey, Enter},
         a77 + "XYabc",
         "? " + a77 + "X",
         "Yabc",
         {2, 5}},
        {"EscErasesBothRows", {Esc, Enter}, "", "?", "", {1, 3}},
        {"CtrlEndFromColumn80ErasesIntoRow2",
         {LeftArrow, LeftArrow, LeftArrow, CtrlEnd, EndKey, "Z", Enter},
         a77 + "Z",
         "? " + a77 + "Z",
         "",
         {2, 1}},
    };
    for (const RowEndCase& c : cases) {
        SCOPED_TRACE(c.name);
        EntryFixture fixture;
        script(fixture.host, {a77 + "abc"});
        // Queued behind the common text, so the keys of a case start with the cursor at row 2,
        // column 3.
        script(fixture.host, c.keys);
        writeText(fixture.screen, "? ");
        EXPECT_EQ(std::string(editLine(fixture.editor, fixture.devices)), c.line);
        EXPECT_EQ(rowText(fixture.screen, 1), c.row1);
        EXPECT_EQ(rowText(fixture.screen, 2), c.row2);
        // The longest line here, with "X" and "Y" inserted, has 82 characters and ends in row 2,
        // so row 3 has to stay empty.
        EXPECT_EQ(rowText(fixture.screen, 3), "");
        EXPECT_EQ(fixture.screen.cursor, c.cursor);
        EXPECT_EQ(fixture.host.refusalsStarted(), c.beeps);
    }
}

// From column 79 Tab types one blank, to column 80; from column 80 it types eight, which run
// over the row end to column 8 of the next row.
TEST(EditLine, TabRunsOverTheRowEnd) {
    EntryFixture fixture;
    script(fixture.host, {std::string(76, '1'), TabKey, TabKey, "X", Enter});
    writeText(fixture.screen, "? ");
    // Nine blanks in all: one in column 79, then one in column 80 and seven in row 2. The "X"
    // follows in column 8.
    EXPECT_EQ(std::string(editLine(fixture.editor, fixture.devices)),
              std::string(76, '1') + std::string(9, ' ') + "X");
    EXPECT_EQ(rowText(fixture.screen, 1), "? " + std::string(76, '1'));
    EXPECT_EQ(rowText(fixture.screen, 2), std::string(7, ' ') + "X");
    EXPECT_EQ(fixture.screen.cursor, (Position{2, 9}));
}

TEST(EditLine, InsertModeIsOffAtTheNextEntry) {
    EntryFixture fixture;
    // Enter is pressed with insert mode still on, which is the state that must not carry over to
    // the next entry.
    script(fixture.host, {"12", LeftArrow, InsKey, "X", Enter});
    EXPECT_EQ(std::string(editLine(fixture.editor, fixture.devices)), "1X2");
    newLine(fixture.screen);
    // Starts as true so that the check at the end fails if the callback never runs.
    bool insertShown = true;
    fixture.host.onPresent = [&](const Screen& screen) { insertShown = screen.insertCursor; };
    script(fixture.host, {"12", LeftArrow, "X", Enter});
    // Overwriting gives "1X"; had insert mode lasted, the line would be "1X2" as in the first
    // entry.
    EXPECT_EQ(std::string(editLine(fixture.editor, fixture.devices)), "1X");
    EXPECT_FALSE(insertShown);
}

// An entry begun on row 24 scrolls the text area as it grows; the start position moves up
// with its text, so Esc still erases the whole line and leaves the prompt.
TEST(EditLine, ScrollingWhileAnEntrySpansRow24AndBeyond) {
    EntryFixture fixture;
    moveCursor(fixture.screen, Position{24, 1});
    writeText(fixture.screen, "? ");
    script(fixture.host, {std::string(100, '5')});
    script(fixture.host, {Esc, "9", Enter});
    EXPECT_EQ(std::string(editLine(fixture.editor, fixture.devices)), "9");
    // The prompt and 100 characters need 102 cells, 80 in row 24 and 22 in the next, so the text
    // scrolls up by one row. The prompt and the start of the line are then in row 23, which is
    // where Esc has to erase and where "9" is typed.
    EXPECT_EQ(rowText(fixture.screen, 23), "? 9");
    EXPECT_EQ(rowText(fixture.screen, 24), "");
    EXPECT_EQ(fixture.screen.cursor, (Position{23, 4}));
}

// Inserting into a line whose last character stands in column 80 of row 24 scrolls; the
// cursor comes back to the scrolled saved position, just past the new character.
TEST(EditLine, InsertingScrollsAndTheCursorFollowsTheText) {
    EntryFixture fixture;
    moveCursor(fixture.screen, Position{24, 1});
    writeText(fixture.screen, "? ");
    // Prompt and text end at column 79 of row 24. Inserting "X" in front of the "6" pushes it to
    // column 80, and the wrap behind it scrolls the text to row 23.
    script(fixture.host, {std::string(76, '5'), "6", LeftArrow, InsKey, "X", "Y"});
    std::vector<Position> cursors;
    fixture.host.onPresent = [&](const Screen& screen) { cursors.push_back(screen.cursor); };
    script(fixture.host, {EndKey, "Z", Enter});
    EXPECT_EQ(std::string(editLine(fixture.editor, fixture.devices)),
              std::string(76, '5') + "XY6Z");
    EXPECT_EQ(rowText(fixture.screen, 23), "? " + std::string(76, '5') + "XY");
    EXPECT_EQ(rowText(fixture.screen, 24), "6Z");
    // There is one wait per key, so the last four are those for "Y", End, "Z" and Enter. The
    // fourth from the end shows the cursor after "X", the third from the end the cursor after "Y".
    // The size is checked first to keep the index from going below zero.
    ASSERT_GE(cursors.size(), 4u);
    EXPECT_EQ(cursors[cursors.size() - 4], (Position{23, 80}));  // just past X
    EXPECT_EQ(cursors[cursors.size() - 3], (Position{24, 1}));   // just past Y
    EXPECT_EQ(fixture.screen.cursor, (Position{24, 3}));
    // The start position has moved from row 24 to row 23 along with the prompt.
    EXPECT_EQ(fixture.screen.editStart, (Position{23, 3}));
}

TEST(EditLine, CtrlCTypedIsABreak) {
    EntryFixture fixture;
    script(fixture.host, {"12", CtrlC, "3", Enter});
    EXPECT_THROW(editLine(fixture.editor, fixture.devices), BreakTaken);
    // Ctrl+C itself has been taken; "3" and Enter stay with the host for whatever reads next.
    EXPECT_EQ(fixture.host.itemsLeft(), 2u);
}

TEST(EditLine, APendingBreakIsTakenBeforeTypedAheadKeys) {
    EntryFixture fixture;
    script(fixture.host, {"12", Enter});
    fixture.pendingBreak.raise();
    EXPECT_THROW(editLine(fixture.editor, fixture.devices), BreakTaken);
    // Taking the break also clears it, so that the next wait does not break again.
    EXPECT_FALSE(fixture.pendingBreak.isPending());
    EXPECT_EQ(fixture.host.itemsLeft(), 3u);
    // The screen is shown once before the break is taken, although none of the three keys is read.
    EXPECT_EQ(fixture.host.presentCount(), 1);
}

TEST(EditLine, ABreakPressedWhileWaitingIsTakenAtOnce) {
    EntryFixture fixture;
    script(fixture.host, {"1"});
    // The break is an item of the script between "1" and "2". It is used up when its turn comes,
    // which leaves two items, and the "1" typed before it stays on the screen.
    fixture.host.pressBreak();
    script(fixture.host, {"2", Enter});
    EXPECT_THROW(editLine(fixture.editor, fixture.devices), BreakTaken);
    EXPECT_FALSE(fixture.pendingBreak.isPending());
    EXPECT_EQ(fixture.host.itemsLeft(), 2u);
    EXPECT_EQ(rowText(fixture.screen, 1), "1");
}

TEST(EditLine, TheEndOfTheInputIsABreak) {
    EntryFixture fixture;
    script(fixture.host, {"1"});
    // No Enter follows the "1". Without a break at this point the editor would have no way to
    // finish the entry.
    EXPECT_THROW(editLine(fixture.editor, fixture.devices), BreakTaken);
}

TEST(EditLine, APendingBreakIsTakenBeforeKeysHandedOverAhead) {
    EntryFixture fixture;
    fixture.host.typeAhead();
    script(fixture.host, {"12", Enter});
    fixture.pendingBreak.raise();
    EXPECT_THROW(editLine(fixture.editor, fixture.devices), BreakTaken);
    EXPECT_FALSE(fixture.pendingBreak.isPending());
    // An empty row shows that neither "1" nor "2" was typed before the break, even though the host
    // could hand them over in one batch.
    EXPECT_EQ(rowText(fixture.screen, 1), "");
}

// Keys typed ahead are taken without showing the screen before each; it is shown once the
// program waits for a key that is not there yet, with everything typed so far.
TEST(EditLine, KeysTypedAheadAreShownOnceTheyRunOut) {
    EntryFixture fixture;
    fixture.host.typeAhead();
    script(fixture.host, {"12", LeftArrow, "3"});
    std::vector<std::string> shown;
    fixture.host.onPresent = [&](const Screen& screen) { shown.push_back(rowText(screen, 1)); };
    EXPECT_THROW(editLine(fixture.editor, fixture.devices), BreakTaken);  // the end of the input
    // Exactly one showing, after Left and the "3" that overwrites the "2". The states "1" and "12"
    // must not appear.
    EXPECT_EQ(shown, std::vector<std::string>{"13"});
}

// Printable characters typed ahead are taken as one run where they can be: a key that
// does something else or types no ASCII, anywhere in the line and wherever the line starts,
// leaves the same line and the same screen as the keys typed one by one.
TEST(EditLine, KeysTypedAheadInRunsGiveWhatKeysTypedOneByOneGive) {
    const std::string printable = "1,000 SQ FT AND MORE ~{}|!";
    for (const char other : {'\x7F', '\x80', '\xFF', '\t', '\x1B', '\b'}) {
        // Moves the other key from the first place to index 17 of the 26 characters, so that it
        // stands at the head of a run or cuts one in two, with ordinary characters still following
        // it.
        for (std::size_t at = 0; at <= 17; ++at) {
            // From column 60 a run reaches the row end after 21 characters and has to wrap; from
            // column 1 the text fits in its row.
            for (const int column : {1, 60}) {
                SCOPED_TRACE(::testing::Message()
                             << "code " << int(static_cast<std::uint8_t>(other)) << " at " << at
                             << ", column " << column);
                std::string typed = printable;
                typed[at] = other;
                EntryFixture ahead;
                EntryFixture oneByOne;
                // The only difference between the two fixtures; both get the same keys and the
                // same starting cell below.
                ahead.host.typeAhead();
                std::vector<std::string> lines;
                for (EntryFixture* fixture : {&ahead, &oneByOne}) {
                    script(fixture->host, {typed, Enter});
                    moveCursor(fixture->screen, Position{5, column});
                    lines.emplace_back(editLine(fixture->editor, fixture->devices));
                }
                EXPECT_EQ(lines[0], lines[1]);
                // Compares all cells, not just the text of the line, so leftovers of erased or
                // redrawn characters count as a difference too.
                EXPECT_EQ(ahead.screen.cells, oneByOne.screen.cells);
                EXPECT_EQ(ahead.screen.cursor, oneByOne.screen.cursor);
            }
        }
    }
}

// Keys fed to the edits without a host: no wait, no tone; a refusal and Enter are told.
TEST(FeedKey, EditsALineWithoutAHost) {
    Screen screen;
    LineEditor editor;
    startEdit(editor, screen);
    std::vector<KeyOutcome> outcomes;
    for (const std::uint8_t code : {std::uint8_t{'1'}, std::uint8_t{'2'}, std::uint8_t{'3'},
                                    CursorLeftCode, CursorLeftCode, InsertCode, std::uint8_t{'X'}})
        outcomes.push_back(feedKey(editor, screen, code));
    outcomes.push_back(feedKey(editor, screen, std::nullopt));  // an extended key it does not know
    EXPECT_EQ(rowText(screen, 1), "1X23");
    EXPECT_EQ(screen.cursor, (Position{1, 3}));
    EXPECT_EQ(outcomes.back(), KeyOutcome::Refused);
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), KeyOutcome::Edited), 7);
    EXPECT_EQ(feedKey(editor, screen, BreakCode), KeyOutcome::Break);
    EXPECT_EQ(feedKey(editor, screen, EnterCode), KeyOutcome::Accepted);
    EXPECT_EQ(std::string_view(editor.line.data()), "1X23");
    EXPECT_FALSE(editor.insertMode);  // Enter ends insert mode

    // A full line refuses the next character and keeps its length.
    startEdit(editor, screen);
    for (int i = 0; i < MaxEntryLength; ++i) feedKey(editor, screen, '7');
    EXPECT_EQ(feedKey(editor, screen, '8'), KeyOutcome::Refused);
    EXPECT_EQ(editor.state.length, MaxEntryLength);
}

}  // namespace
}  // namespace brisalven

/*
 * Drives a whole console against a scripted host, from its start state to the end of a run. Keys
 * are queued first, then the console operations run, and each way of ending throws RunEnded with a
 * status, which endStatusOf turns into a value to compare. What the user would see last is read
 * from the screen that the host got at the end. A PendingBreak shared by test, host and console
 * carries a break to the next key wait; printing does not look at it.
 */
#include "console/screen_console.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "entry_fixture.h"
#include "support/screen_text.h"

namespace brisalven {
namespace {

using namespace testing;
using Lines = std::vector<std::string>;

// The order of the members matters: they are built from top to bottom, and the host needs the
// break object, the console both of them. They are destroyed in the opposite order, so the console
// goes first.
struct ConsoleFixture {
    PendingBreak pendingBreak;
    ScriptedHost host{pendingBreak};
    ScreenConsole console{host, pendingBreak};
};

// Runs the steps of a run and returns the end status it threw.
int endStatusOf(const std::function<void()>& run) {
    // Just RunEnded is caught. Another exception, such as a RunTimeError that nobody turned into
    // an end of the run, goes on to the test framework and fails the test there.
    try {
        run();
    } catch (const RunEnded& ended) {
        return ended.status;
    }
    // ADD_FAILURE notes the failure and carries on, which lets the function return a value; FAIL
    // works only in functions that return void.
    ADD_FAILURE() << "the run did not end";
    return -1;
}

TEST(ScreenConsole, StartState) {
    ConsoleFixture fixture;
    const Screen& screen = fixture.console.screen();
    EXPECT_EQ(screenText(screen), Lines{});
    // The indexes count from 0, so this is row 25, column 80: the last cell of the screen.
    EXPECT_EQ(screen.cells[24][79], (Cell{' ', 7}));
    EXPECT_EQ(screen.width, 80);
    EXPECT_EQ(screen.cursor, (Position{1, 1}));
    EXPECT_FALSE(screen.cursorVisible);
    EXPECT_EQ(screen.foreground, 7);
    EXPECT_EQ(screen.background, 0);
    EXPECT_EQ(screen.border, 0);
    EXPECT_FALSE(screen.keyLineOn);
    EXPECT_FALSE(fixture.console.insertMode());
    EXPECT_FALSE(fixture.pendingBreak.isPending());
}

TEST(ScreenConsole, TheNormalEndWritesALineEndAndShowsTheCursor) {
    ConsoleFixture fixture;
    ScreenConsole& console = fixture.console;
    // Ins is typed before Enter so that insert mode has been on during the run; the end screen
    // must show the cursor without it.
    script(fixture.host, {"5", InsKey, Enter});
    EXPECT_EQ(console.readNumber("PERSONS", 0), Single::fromInteger(5));
    console.printText("TOTAL", PrintEnd::NewLine);
    EXPECT_EQ(endStatusOf([&] { console.endProgram(); }), NormalEndStatus);
    // An ASSERT and not an EXPECT, because the next line dereferences the end screen and the test
    // must stop if the run did not end once.
    ASSERT_EQ(fixture.host.endRunCount(), 1);
    const Screen& last = *fixture.host.endScreen();
    EXPECT_EQ(screenText(last), (Lines{"PERSONS? 5", "TOTAL"}));
    // The entry takes row 1 and TOTAL row 2, which leaves the cursor on row 3; the line end of the
    // normal end takes it to row 4.
    EXPECT_EQ(last.cursor, (Position{4, 1}));
    EXPECT_TRUE(last.cursorVisible);
    EXPECT_FALSE(last.insertCursor);
    EXPECT_EQ(fixture.host.toneEvents(), (std::vector<int>{0}));  // the speaker silenced
}

// The run starts at width 40 and switches to 80. Going back to 40 at the end leaves an empty
// screen with the cursor at the top, so the printed line is no longer there.
TEST(ScreenConsole, TheNormalEndRestoresTheStartWidth) {
    PendingBreak pendingBreak;
    ScriptedHost host{pendingBreak};
    ScreenConsole console{host, pendingBreak, ConsoleOptions{40}};
    EXPECT_EQ(console.screen().width, 40);
    console.setWidth(80);
    console.printText("TONNAGE SIZE = 1", PrintEnd::NewLine);
    EXPECT_EQ(endStatusOf([&] { console.endProgram(); }), NormalEndStatus);
    EXPECT_EQ(host.endScreen()->width, 40);
    EXPECT_EQ(screenText(*host.endScreen()), Lines{});
    EXPECT_EQ(host.endScreen()->cursor, (Position{1, 1}));
}

TEST(ScreenConsole, AnErrorEndKeepsTheWidthAndTheScreen) {
    PendingBreak pendingBreak;
    ScriptedHost host{pendingBreak};
    ScreenConsole console{host, pendingBreak, ConsoleOptions{40}};
    console.setWidth(80);
    console.printText("DOOR", PrintEnd::NewLine);
    // Error 6 is shown by its message, and both halves of the place as four hexadecimal digits, so
    // 0x11 and 0x1 give 0011:0001.
    const RunTimeError overflow{6, ErrorPlace{0x11, 0x1}};
    EXPECT_EQ(endStatusOf([&] { console.endWithError(overflow); }), ErrorEndStatus);
    const Screen& last = *host.endScreen();
    EXPECT_EQ(last.width, 80);
    // A line end even at column 1: an empty row, the message, and one more empty row.
    EXPECT_EQ(screenText(last), (Lines{"DOOR", "", "Overflow at address 0011:0001"}));
    EXPECT_EQ(last.cursor, (Position{5, 1}));
    EXPECT_TRUE(last.cursorVisible);
}

// The same single line end comes before the message here. Behind text it just moves to the next
// row, where at column 1 it leaves an empty one. Error 99 has no message of its own, and an empty
// place prints as zeros.
TEST(ScreenConsole, AFatalErrorBehindTextStartsOnTheNextRow) {
    ConsoleFixture fixture;
    fixture.console.printText("DOOR", PrintEnd::Stay);
    EXPECT_EQ(endStatusOf([&] {
                  fixture.console.endWithError(RunTimeError{99, {}});
              }),
              ErrorEndStatus);
    EXPECT_EQ(screenText(*fixture.host.endScreen()),
              (Lines{"DOOR", "Unprintable error at address 0000:0000"}));
}

TEST(ScreenConsole, CtrlCAtAnEntryEndsTheRunWithBreak) {
    ConsoleFixture fixture;
    // Ctrl-C acts as soon as it is read, without an Enter. The 3 and the Enter behind it stay in
    // the script, which are the two items left at the end.
    script(fixture.host, {"12", InsKey, CtrlC, "3", Enter});
    EXPECT_EQ(endStatusOf([&] { fixture.console.readNumber("FLOOR AREA", 0); }), ErrorEndStatus);
    const Screen& last = *fixture.host.endScreen();
    EXPECT_EQ(screenText(last), (Lines{"FLOOR AREA? 12", "*Break*"}));
    EXPECT_EQ(last.cursor, (Position{3, 1}));
    EXPECT_TRUE(last.cursorVisible);
    EXPECT_FALSE(last.insertCursor);
    EXPECT_EQ(fixture.host.itemsLeft(), 2u);
}

TEST(ScreenConsole, APendingBreakIsTakenAtTheFirstKeyWaitBeforeTypedAheadKeys) {
    ConsoleFixture fixture;
    script(fixture.host, {"12", Enter});
    // Raised before the entry begins. The prompt still appears, since the break is looked at when
    // the first key is waited for, and that wait takes no key: 1, 2 and Enter are all left. Taking
    // the break also clears it.
    fixture.pendingBreak.raise();
    EXPECT_EQ(endStatusOf([&] { fixture.console.readNumber("DOORS", 0); }), ErrorEndStatus);
    EXPECT_EQ(screenText(*fixture.host.endScreen()), (Lines{"DOORS?", "*Break*"}));
    EXPECT_EQ(fixture.host.itemsLeft(), 3u);
    EXPECT_FALSE(fixture.pendingBreak.isPending());
}

// The break pressed while a menu prints waits for the next entry: its prompt and "? " appear,
// then "*Break*" on the next row.
TEST(ScreenConsole, ABreakWhileAMenuPrintsIsTakenAfterTheNextPrompt) {
    ConsoleFixture fixture;
    ScreenConsole& console = fixture.console;
    script(fixture.host, {"100", Enter, "1", Enter});
    EXPECT_EQ(console.readNumber("WALL", 0), Single::fromInteger(100));
    console.printText("1 = FRAME", PrintEnd::NewLine);
    // Raised between two menu lines: the second one is still printed in full. The 1 and Enter in
    // the script could answer the next entry, but the break comes before them.
    fixture.pendingBreak.raise();
    console.printText("2 = MASONRY", PrintEnd::NewLine);
    EXPECT_EQ(endStatusOf([&] { console.readNumber("", 0); }), ErrorEndStatus);
    EXPECT_EQ(screenText(*fixture.host.endScreen()),
              (Lines{"WALL? 100", "1 = FRAME", "2 = MASONRY", "?", "*Break*"}));
}

TEST(ScreenConsole, ABreakPressedDuringTheKeyWaitEndsTheRun) {
    ConsoleFixture fixture;
    script(fixture.host, {"7"});
    // The break is queued behind the 7, so it comes at the wait after that key, when the 7 is
    // already on the screen.
    fixture.host.pressBreak();
    script(fixture.host, {Enter});
    EXPECT_EQ(endStatusOf([&] { fixture.console.readNumber("N", 0); }), ErrorEndStatus);
    EXPECT_EQ(screenText(*fixture.host.endScreen()), (Lines{"N? 7", "*Break*"}));
}

// Printing and the normal end wait for no key, so a break raised after the last entry changes
// neither the status nor the screen.
TEST(ScreenConsole, ABreakAfterTheLastAnswerIsNeverTaken) {
    ConsoleFixture fixture;
    ScreenConsole& console = fixture.console;
    script(fixture.host, {"500", Enter});
    EXPECT_EQ(console.readNumber("WATTS", 0), Single::fromInteger(500));
    fixture.pendingBreak.raise();
    console.printText("TOTAL B.T.U. PER HOUR ARE ", PrintEnd::Stay);
    console.printNumber(Single::fromInteger(1700), PrintEnd::NewLine);
    EXPECT_EQ(endStatusOf([&] { console.endProgram(); }), NormalEndStatus);
    EXPECT_EQ(screenText(*fixture.host.endScreen()),
              (Lines{"WATTS? 500", "TOTAL B.T.U. PER HOUR ARE  1700"}));
}

// The bell sounds at once and goes on while the run does; the next key wait ends it on time.
TEST(ScreenConsole, Code7SoundsTheBell) {
    ConsoleFixture fixture;
    fixture.console.printText("\a", PrintEnd::Stay);
    EXPECT_EQ(fixture.host.speakerEvents(), (std::vector<SpeakerEvent>{{HostTime{0}, 800}}));
    EXPECT_EQ(fixture.console.screen().cursor, (Position{1, 1}));
    // No keys are scripted, so the entry ends with a break once the wait has nothing left to
    // deliver. The first 0 in the events stops the bell when its time is up; the second is the end
    // of the run silencing the speaker again.
    EXPECT_EQ(endStatusOf([&] { fixture.console.readNumber("N", 0); }), ErrorEndStatus);
    EXPECT_EQ(fixture.host.speakerEvents(),
              (std::vector<SpeakerEvent>{
                  {HostTime{0}, 800}, {durationOf(BellTone), 0}, {durationOf(BellTone), 0}}));
}

TEST(ScreenConsole, TheQuestionnaireOperationsReachTheScreen) {
    ConsoleFixture fixture;
    ScreenConsole& console = fixture.console;
    console.setColor(14, std::nullopt, std::nullopt);
    console.setKeyLine(KeyLine::Off);
    console.setWidth(80);
    console.clearScreen();
    console.setColor(15, 12, std::nullopt);
    console.locate(2, 25);
    console.printText("COOLING", PrintEnd::Stay);
    console.printTab(40);
    console.printText("LOAD", PrintEnd::NewLine);
    // COOLING fills columns 25 to 31, so the tab to column 40 writes eight blanks, in 32 to 39.
    EXPECT_EQ(rowText(console.screen(), 2),
              std::string(24, ' ') + "COOLING" + std::string(8, ' ') + "LOAD");
    // Background 12 is stored as 4, without its bit of value 8: 4 * 16 + 15 is 0x4F.
    EXPECT_EQ(console.screen().cells[1][24].color, 0x4F);
    EXPECT_EQ(console.screen().cursor, (Position{3, 1}));
    // The screen has 25 rows, so row 26 is refused. The error reaches the caller as a
    // RunTimeError; the run ends when it is handed to endWithError.
    EXPECT_THROW(console.locate(26, 1), RunTimeError);
}

}  // namespace
}  // namespace brisalven

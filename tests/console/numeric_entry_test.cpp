#include "console/numeric_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "entry_fixture.h"
#include "support/screen_text.h"
#include "support/typed_lines.h"

namespace brisalven {
namespace {

using namespace testing;
using Lines = std::vector<std::string>;

Single whole(std::int32_t n) {
    return typedWhole(n);
}

// A row as rowText shows it: trailing blanks trimmed.
std::string rowOf(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// After a bad line the test types 77, which is then the value returned.
TEST(ReadNumber, TypedLines) {
    for (const TypedLine& typed : typedLines()) {
        SCOPED_TRACE("typed: " + typed.keys);
        EntryFixture fixture;
        script(fixture.host, {typed.keys, Enter, "77", Enter});
        const Single result = readNumber(fixture.editor, fixture.devices, "N", 0);
        const std::string entryRow = rowOf("N? " + typed.keys);
        const Lines expected = [&]() -> Lines {
            switch (typed.outcome) {
                case TypedOutcome::Value:
                    return {entryRow};
                case TypedOutcome::Redo:
                    return {entryRow, "?Redo from start", "N? 77"};
                case TypedOutcome::Overflow:
                    return {entryRow, "Overflow", "?Redo from start", "N? 77"};
            }
            return {};
        }();
        EXPECT_EQ(screenText(fixture.screen), expected);
        if (typed.outcome == TypedOutcome::Value) {
            EXPECT_EQ(result, typed.value) << result.toDouble();
            EXPECT_EQ(fixture.host.itemsLeft(), 3u);
        } else {
            EXPECT_EQ(result, whole(77));
            EXPECT_EQ(fixture.host.itemsLeft(), 0u);
        }
    }
}

// Runs readNumber until the keys run out (which breaks), leaving the screen as it stood at the
// last key wait.
void readUntilKeysRunOut(EntryFixture& fixture, std::string_view prompt, EntryFlags flags = 0) {
    EXPECT_THROW(readNumber(fixture.editor, fixture.devices, prompt, flags), BreakTaken);
}

TEST(ReadNumber, ARedoShowsThePromptAgainOnTheNextRow) {
    EntryFixture fixture;
    script(fixture.host, {"12A", Enter});
    readUntilKeysRunOut(fixture, "FLOOR AREA");
    EXPECT_EQ(screenText(fixture.screen),
              (Lines{"FLOOR AREA? 12A", "?Redo from start", "FLOOR AREA?"}));
    EXPECT_EQ(fixture.screen.cursor, (Position{3, 13}));
}

TEST(ReadNumber, AnOverflowShowsOverflowThenRedo) {
    EntryFixture fixture;
    script(fixture.host, {"1E39", Enter});
    readUntilKeysRunOut(fixture, "FLOOR AREA");
    EXPECT_EQ(screenText(fixture.screen),
              (Lines{"FLOOR AREA? 1E39", "Overflow", "?Redo from start", "FLOOR AREA?"}));
    EXPECT_EQ(fixture.screen.cursor, (Position{4, 13}));
}

TEST(ReadNumber, AnEmptyPromptAfterAQuestionShowsOnlyTheQuestionMarkAgain) {
    EntryFixture fixture;
    writeText(fixture.screen, "PERSONS");
    script(fixture.host, {"X", Enter});
    readUntilKeysRunOut(fixture, "");
    EXPECT_EQ(screenText(fixture.screen), (Lines{"PERSONS? X", "?Redo from start", "?"}));
    EXPECT_EQ(fixture.screen.cursor, (Position{3, 3}));
}

TEST(ReadNumber, AnEntryEndingInTheLastColumnLeavesAnEmptyRow) {
    EntryFixture fixture;
    const std::string digits = std::string(77, '0') + "5";
    script(fixture.host, {digits, Enter});
    EXPECT_EQ(readNumber(fixture.editor, fixture.devices, "", 0), whole(5));
    EXPECT_EQ(screenText(fixture.screen), (Lines{"? " + digits}));
    EXPECT_EQ(fixture.screen.cursor, (Position{3, 1}));
}

TEST(ReadNumber, TheLineEndStartsFromWhereTheUserLeftTheCursor) {
    EntryFixture fixture;
    // 88 characters: 78 on row 1 behind "? ", 10 on row 2; the cursor goes back onto row 1.
    const std::string digits = std::string(87, '0') + "7";
    script(fixture.host, {digits});
    for (int i = 0; i < 15; ++i) fixture.host.press(LeftArrow);
    script(fixture.host, {Enter});
    EXPECT_EQ(readNumber(fixture.editor, fixture.devices, "", 0), whole(7));
    EXPECT_EQ(fixture.screen.cursor, (Position{2, 1}));
    writeText(fixture.screen, "NEXT");
    EXPECT_EQ(screenText(fixture.screen), (Lines{"? " + std::string(78, '0'), "NEXT000007"}));
}

TEST(ReadNumber, TheFlagsLeaveOutTheQuestionMarkAndTheLineEnd) {
    struct FlagCase {
        EntryFlags flags;
        std::string row;
        Position cursor;
    };
    for (const FlagCase& c : std::vector<FlagCase>{{0, "AREA? 5", {2, 1}},
                                                   {NoQuestionMark, "AREA5", {2, 1}},
                                                   {NoLineEnd, "AREA? 5", {1, 8}},
                                                   {NoQuestionMark | NoLineEnd, "AREA5", {1, 6}}}) {
        SCOPED_TRACE(c.row);
        EntryFixture fixture;
        script(fixture.host, {"5", Enter});
        EXPECT_EQ(readNumber(fixture.editor, fixture.devices, "AREA", c.flags), whole(5));
        EXPECT_EQ(screenText(fixture.screen), (Lines{c.row}));
        EXPECT_EQ(fixture.screen.cursor, c.cursor);
    }
}

// The prompt is not moved to fit: it runs on over the right edge.
TEST(ReadNumber, ThePromptIsWrittenWithoutTheLineFitRule) {
    EntryFixture fixture;
    moveCursor(fixture.screen, Position{1, 75});
    script(fixture.host, {"1", Enter});
    EXPECT_EQ(readNumber(fixture.editor, fixture.devices, "WINDOW", 0), whole(1));
    EXPECT_EQ(rowText(fixture.screen, 1), std::string(74, ' ') + "WINDOW");
    EXPECT_EQ(rowText(fixture.screen, 2), "? 1");
}

// Each attempt starts a new line, and in overwrite mode: the cursor shows it at its first wait.
TEST(ReadNumber, AsksAgainWithoutLimitAndEachAttemptStartsInOverwriteMode) {
    EntryFixture fixture;
    std::vector<bool> insertShownAtEntryStart;
    fixture.host.onPresent = [&](const Screen& screen) {
        // Every attempt takes five keys.
        if (fixture.host.keyWaits() % 5 == 0)
            insertShownAtEntryStart.push_back(screen.insertCursor);
    };
    for (int i = 0; i < 40; ++i) script(fixture.host, {"9", LeftArrow, InsKey, "X", Enter});
    script(fixture.host, {"12", LeftArrow, "3", Enter});
    EXPECT_EQ(readNumber(fixture.editor, fixture.devices, "Q", 0), whole(13));
    EXPECT_EQ(rowText(fixture.screen, 21), "Q? X9");
    EXPECT_EQ(rowText(fixture.screen, 22), "?Redo from start");
    EXPECT_EQ(rowText(fixture.screen, 23), "Q? 13");
    EXPECT_EQ(insertShownAtEntryStart, std::vector<bool>(41, false));
}

// Typed ahead, refused answers scroll rows off the screen without a wait in between; the key
// wait still hands them over before more than a few dozen pile up, and none is lost.
TEST(ReadNumber, RowsScrolledOffWhileKeysAreTypedAheadDoNotPileUp) {
    EntryFixture fixture;
    fixture.host.typeAhead();
    constexpr int Refused = 300;
    for (int i = 0; i < Refused; ++i) script(fixture.host, {"X", Enter});
    script(fixture.host, {"7", Enter});
    std::size_t mostHeldBack = 0;
    std::size_t taken = 0;
    fixture.host.onPresent = [&](const Screen&) {
        mostHeldBack = std::max(mostHeldBack, fixture.host.scrolledOffRows().size() - taken);
        taken = fixture.host.scrolledOffRows().size();
    };
    EXPECT_EQ(readNumber(fixture.editor, fixture.devices, "Q", 0), whole(7));
    EXPECT_GE(mostHeldBack, MostRowsHeldBack);
    EXPECT_LE(mostHeldBack, MostRowsHeldBack + 2);  // an Enter scrolls two rows at most
    EXPECT_LT(fixture.host.presentCount(), Refused / 10);
    // Each refused answer leaves its entry row and the redo row, the last entry one more and the
    // line end after it the row of the cursor; 24 rows are still on the screen.
    EXPECT_EQ(fixture.host.scrolledOffRows().size() + fixture.screen.scrolledOffRows.size(),
              static_cast<std::size_t>(2 * Refused + 2 - 24));
}

// One try hands the verdict back, with the messages of a refused line written as readNumber
// writes them, and asks no more.
TEST(ReadEntry, OneTryHandsTheVerdictBack) {
    struct Case {
        const char* keys;
        EntryVerdict verdict;
        Lines rows;
    };
    for (const Case& c :
         {Case{"12", EntryVerdict::Number, {"N? 12"}},
          Case{"12 FT", EntryVerdict::NotOneNumber, {"N? 12 FT", "?Redo from start"}},
          Case{"1E39", EntryVerdict::Overflow, {"N? 1E39", "Overflow", "?Redo from start"}},
          Case{"2E38", EntryVerdict::Overflow, {"N? 2E38", "Overflow", "?Redo from start"}}}) {
        EntryFixture fixture;
        script(fixture.host, {c.keys, Enter, "77", Enter});
        const EntryReading reading = readEntry(fixture.editor, fixture.devices, "N", 0);
        EXPECT_EQ(reading.verdict, c.verdict) << c.keys;
        if (c.verdict == EntryVerdict::Number) {
            EXPECT_EQ(reading.value, whole(12));
        }
        EXPECT_EQ(screenText(fixture.screen), c.rows) << c.keys;
        EXPECT_EQ(fixture.host.itemsLeft(), 3u) << c.keys;
    }
}

}  // namespace
}  // namespace brisalven

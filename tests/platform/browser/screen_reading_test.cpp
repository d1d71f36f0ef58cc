/*
 * Plays a console session on a Screen and checks what readScreen makes of it: the completed rows
 * for the view, the announcement to be spoken and the question still waiting. The ScreenReading is
 * handed to each call and carries what was already read, so a result depends on the calls before
 * it in the same test. The fixture's helpers write rows, questions and answers in the order the
 * console would. The last test checks entryOf instead, which needs only the screen.
 */
#include "platform/browser/screen_reading.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "console/numeric_entry.h"
#include "console/screen.h"

namespace brisalven {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ScreenReadingTest : public ::testing::Test {
  protected:
    void line(const std::string& text) {
        writeText(screen, text);
        newLine(screen);
    }
    // A question waiting for its answer, as numeric entry leaves it.
    Reading ask(const std::string& prompt) {
        writeText(screen, prompt + "? ");
        // Set after the prompt is written, so that the answer starts behind the blank that follows
        // the question mark.
        screen.editStart = screen.cursor;
        return readScreen(reading, screen, true);
    }
    // The text lands on the question's own row, so "12" after FLOOR AREA completes the row "FLOOR
    // AREA? 12". Nothing is read until the next readScreen.
    void answer(const std::string& text) {
        writeText(screen, text);
        newLine(screen);
    }

    Screen screen;
    ScreenReading reading;
};

TEST_F(ScreenReadingTest, CompletedRowsThenTheQuestionInOneAnnouncement) {
    line("         BRISALVEN");
    line("");
    const Reading read = ask("FLOOR AREA");
    // The indent is dropped. The blank row is kept for the view but left out of the announcement.
    EXPECT_THAT(read.rows, ElementsAre("BRISALVEN", ""));
    EXPECT_EQ(read.announcement, "BRISALVEN\nFLOOR AREA?");
}

TEST_F(ScreenReadingTest, KeysTypedAtTheSameQuestionReadNothing) {
    ask("FLOOR AREA");
    writeText(screen, "12");
    const Reading read = readScreen(reading, screen, true);
    EXPECT_THAT(read.rows, IsEmpty());
    EXPECT_EQ(read.announcement, "");
}

TEST_F(ScreenReadingTest, TheAnsweredRowGoesToTheViewButIsNotToldAgain) {
    ask("FLOOR AREA");
    answer("12");
    line("");
    const Reading read = ask("NUMBER OF PERSONS IN ROOM");
    EXPECT_THAT(read.rows, ElementsAre("FLOOR AREA? 12", ""));
    EXPECT_EQ(read.announcement, "NUMBER OF PERSONS IN ROOM?");
}

TEST_F(ScreenReadingTest, AMenuIsToldWithItsQuestion) {
    ask("OUTSIDE WALLS NORTH EXPOSURE");
    answer("2");
    line("1......LIGHT CONSTRUCTION");
    line("2......HEAVY CONSTRUCTION");
    // An empty prompt still shows its question mark. The row answered with 2 is not told, the menu
    // under it is.
    EXPECT_EQ(ask("").announcement, "1......LIGHT CONSTRUCTION\n2......HEAVY CONSTRUCTION\n?");
}

TEST_F(ScreenReadingTest, RowsThatScrollOffUnreadAreReadOnce) {
    ask("FIRST");
    answer("");
    for (int row = 1; row <= 30; ++row) line("ROW " + std::to_string(row));
    const Reading read = ask("LAST");
    // FIRST? and 30 rows make 31 completed rows, more than fit above a cursor on row 24. The first
    // ones have scrolled off by now and must come from scrolledOffRows.
    ASSERT_EQ(read.rows.size(), 31u);
    EXPECT_EQ(read.rows.front(), "FIRST?");
    EXPECT_EQ(read.rows.back(), "ROW 30");
    EXPECT_EQ(read.announcement.substr(0, 6), "ROW 1\n");
    EXPECT_EQ(read.announcement.substr(read.announcement.size() - 12), "ROW 30\nLAST?");
    EXPECT_EQ(screen.cursor.row, 24);
    // The reading empties the list, so the next one cannot return these rows again.
    EXPECT_THAT(screen.scrolledOffRows, IsEmpty());
}

TEST_F(ScreenReadingTest, AfterAClearTheReadingStartsAtTheTop) {
    for (int row = 1; row <= 10; ++row) line("ROW " + std::to_string(row));
    ask("ONE");
    // The last reading stopped at row 11. Had that position survived the clear, TITLE on row 1
    // would be passed over.
    clearScreen(screen);
    line("TITLE");
    EXPECT_EQ(ask("TWO").announcement, "TITLE\nTWO?");
}

TEST_F(ScreenReadingTest, TheEndTellsTheLastRowsButNoQuestion) {
    ask("WATTS");
    answer("");
    line("TONNAGE SIZE = 0");
    const Reading read = readScreen(reading, screen, false);
    EXPECT_THAT(read.rows, ElementsAre("WATTS?", "TONNAGE SIZE = 0"));
    EXPECT_EQ(read.announcement, "TONNAGE SIZE = 0");
}

TEST_F(ScreenReadingTest, TheQuestionWaitingIsItsPromptWithItsMenuOrHeading) {
    line("         BRISALVEN");
    line("");
    line("");
    // The title stands two blank rows above the prompt and is not part of the question. Further
    // down, a heading one blank row above is.
    EXPECT_EQ(ask("FLOOR AREA").question, "FLOOR AREA?");
    writeText(screen, "12");
    // Typing completes no row, yet the question stays available, unlike the announcement.
    EXPECT_EQ(readScreen(reading, screen, true).question, "FLOOR AREA?");
    answer("");
    line("");
    line("");
    line("               WALLS (LINEAR FEET)");
    line("");
    EXPECT_EQ(ask("OUTSIDE WALLS NORTH EXPOSURE").question,
              "WALLS (LINEAR FEET)\nOUTSIDE WALLS NORTH EXPOSURE?");
    answer("7");
    line("1......LIGHT CONSTRUCTION");
    line("2......HEAVY CONSTRUCTION");
    EXPECT_EQ(ask("").question, "1......LIGHT CONSTRUCTION\n2......HEAVY CONSTRUCTION\n?");
    answer("1");
    EXPECT_EQ(readScreen(reading, screen, false).question, "");
}

TEST_F(ScreenReadingTest, AfterARedoTheQuestionIsAskedAgain) {
    line("1......LIGHT CONSTRUCTION");
    line("2......HEAVY CONSTRUCTION");
    ask("");
    answer("1E39");
    line("Overflow");
    line(std::string(RedoText));
    const Reading read = ask("");
    const std::string menu = "1......LIGHT CONSTRUCTION\n2......HEAVY CONSTRUCTION\n?";
    EXPECT_EQ(read.announcement, "Overflow\n?Redo from start\n" + menu);
    EXPECT_EQ(read.question, menu);
    // The second refusal finds the menu again above both failed tries, and the earlier Overflow is
    // not repeated.
    answer("A");
    line(std::string(RedoText));
    EXPECT_EQ(ask("").announcement, "?Redo from start\n" + menu);
}

struct EntryCase {
    const char* what;
    const char* typed;
    int left;  // Left arrows after the typing
    // The prompt, the typed text and the cursor's place in that text, counted from 0: two steps
    // left from the end of "125" give 1.
    EntryView view;
};

TEST_F(ScreenReadingTest, TheEntryAsTheKeyFieldHoldsIt) {
    // Behind the 12 cells of the prompt, 75 digits reach cell 87, past the end of an 80-column
    // row.
    const std::string longLine(75, '7');
    const EntryCase cases[] = {
        {"nothing typed", "", 0, {"FLOOR AREA?", "", 0}},
        {"an answer, the cursor behind it", "12", 0, {"FLOOR AREA?", "12", 2}},
        {"the cursor moved back", "125", 2, {"FLOOR AREA?", "125", 1}},
        {"blanks typed at the end stay up to the cursor", "1  ", 0, {"FLOOR AREA?", "1  ", 3}},
        {"a line that runs on to the next row", longLine.c_str(), 0, {"FLOOR AREA?", longLine, 75}},
    };
    for (const EntryCase& c : cases) {
        // A fresh screen for each case, or the text of the case before would still stand there.
        screen = Screen{};
        writeText(screen, "FLOOR AREA? ");
        screen.editStart = screen.cursor;
        writeText(screen, c.typed);
        for (int i = 0; i < c.left; ++i) putChar(screen, 29);
        EXPECT_EQ(entryOf(screen), c.view) << c.what;
    }
}

}  // namespace
}  // namespace brisalven

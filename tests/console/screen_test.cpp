/*
 * Drives a text screen of 25 rows through free functions that take a Screen, then reads the result
 * from its fields or through the text helpers rowText, screenText and colorRow. Colours flow from
 * setColor into textColor, which written cells take, and clearColor, which blanked cells take.
 * Rows 1 to 24 scroll as the text area while row 25 stays put, and many cases sit on that border.
 * Tests share no screen, but inside a test the order of calls matters, because each call leaves
 * its cursor and colours to the next.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/run_time_error.h"
#include "support/screen_text.h"

namespace brisalven {
namespace {

using testing::ColorLegend;
using testing::colorRow;
using testing::putText;
using testing::rowText;
using testing::screenText;
using Lines = std::vector<std::string>;

// Background times 16 plus foreground: red 4 and white 15 give 4 * 16 + 15 = 0x4F.
constexpr CellColor WhiteOnRed = 0x4F;
constexpr CellColor YellowOnRed = 0x4E;
constexpr CellColor YellowOnBlack = 0x0E;

// Runs the action, expecting error 5, and returns the raised error's code (0 when none).
int illegalCallCode(const std::function<void()>& action) {
    // Only RunTimeError is caught, so an exception of another type still fails the test. A call
    // that returns normally gives 0, which makes a comparison with 5 fail when the error is
    // missing.
    try {
        action();
    } catch (const RunTimeError& error) {
        return error.code;
    }
    return 0;
}

// A screen with "ROW n" at column 1 of each row of the text area and "KEYS" on row 25.
Screen numberedScreen() {
    Screen screen;
    // Each row needs its own cursor move, since putText leaves the cursor right after the last
    // letter.
    for (int row = 1; row <= ScreenRows; ++row) {
        moveCursor(screen, Position{row, 1});
        putText(screen, row == ScreenRows ? "KEYS" : "ROW " + std::to_string(row));
    }
    // The last text ends at row 25, column 5, so the cursor is sent home to give tests a known
    // start.
    moveCursor(screen, Position{1, 1});
    return screen;
}

TEST(ScreenStart, IsBlankGreyOnBlackWithHiddenCursorAtTheTopLeft) {
    const Screen screen;
    for (const ScreenRow& row : screen.cells) {
        for (const Cell& cell : row) EXPECT_EQ(cell, (Cell{' ', 7}));
    }
    EXPECT_EQ(screen.width, 80);
    EXPECT_EQ(screen.cursor, (Position{1, 1}));
    EXPECT_FALSE(screen.cursorVisible);
    EXPECT_EQ(screen.foreground, 7);
    EXPECT_EQ(screen.background, 0);
    EXPECT_EQ(screen.border, 0);
    EXPECT_EQ(screen.textColor, 7);
    EXPECT_EQ(screen.clearColor, 7);
    EXPECT_FALSE(screen.keyLineOn);
}

TEST(CellColorOf, TakesLowBitsOfBothSettingsAndBlinksFrom16) {
    struct Case {
        int foreground, background;
        CellColor expected;
    };
    // The foreground gives its low four bits and the background its low three. A foreground of 16
    // or more adds the blink bit 0x80: 31 is 16 + 15, giving 0x80 + 0x0F = 0x8F. Background 12
    // becomes 4 and background 15 becomes 7, so 0,15 gives 0x70.
    for (const Case& c :
         {Case{7, 0, 0x07}, Case{14, 0, 0x0E}, Case{15, 12, 0x4F}, Case{15, 4, 0x4F},
          Case{31, 0, 0x8F}, Case{16, 7, 0xF0}, Case{0, 15, 0x70}}) {
        EXPECT_EQ(cellColorOf(c.foreground, c.background), c.expected)
            << c.foreground << "," << c.background;
    }
}

TEST(SetColor, LightRedBackgroundColoursCellsRedAndIsKeptWhenLeftOut) {
    Screen screen;
    setColor(screen, 15, 12, std::nullopt);
    EXPECT_EQ(screen.foreground, 15);
    EXPECT_EQ(screen.background, 12);  // stored unchanged
    EXPECT_EQ(screen.border, 0);
    EXPECT_EQ(screen.textColor, WhiteOnRed);
    EXPECT_EQ(screen.clearColor, WhiteOnRed);
    // The border setting itself stays 0; the 16 comes from background 12, which is 8 or more.
    EXPECT_EQ(screen.displayBorder, 16);
    putText(screen, "AB");

    // Only the foreground is given, so the kept background 12 still counts as red: 4 * 16 + 14 =
    // 0x4E.
    setColor(screen, 14, std::nullopt, std::nullopt);
    EXPECT_EQ(screen.background, 12);
    EXPECT_EQ(screen.textColor, YellowOnRed);
    putText(screen, "C");

    setColor(screen, 14, 0, 0);
    EXPECT_EQ(screen.textColor, YellowOnBlack);
    EXPECT_EQ(screen.displayBorder, 0);
    putText(screen, "D");

    // The legend turns each cell colour into a letter; 7 is the start colour of cells not yet
    // written.
    const ColorLegend legend{{7, '.'}, {WhiteOnRed, 'W'}, {YellowOnRed, 'r'}, {YellowOnBlack, 'y'}};
    EXPECT_EQ(rowText(screen, 1), "ABCD");
    EXPECT_EQ(colorRow(screen, 1, legend).substr(0, 6), "WWry..");  // old cells keep their colour
}

TEST(SetColor, BorderGetsSixteenMoreForBrightBackgrounds) {
    struct Case {
        std::int16_t background, border;
        int displayBorder;
    };
    // Backgrounds 7 and 8 are the two sides of the limit: 7 leaves border 3 at 3, 8 lifts border 0
    // to 16, and 15 with border 15 gives the largest value, 31.
    for (const Case& c : {Case{0, 0, 0}, Case{7, 3, 3}, Case{8, 0, 16}, Case{15, 15, 31}}) {
        Screen screen;
        setColor(screen, 7, c.background, c.border);
        EXPECT_EQ(screen.displayBorder, c.displayBorder) << c.background << "," << c.border;
    }
}

TEST(SetColor, ForegroundThirtyOneIsBlinkingWhite) {
    Screen screen;
    setColor(screen, 31, std::nullopt, std::nullopt);
    EXPECT_EQ(screen.textColor, 0x8F);
}

TEST(SetColor, OutOfRangeRaisesIllegalFunctionCallAndChangesNothing) {
    struct Case {
        ColorArgument foreground, background, border;
    };
    // Each range is tried one past both ends. The 256 would turn into a valid 0 if it were cut to
    // a byte before the check.
    const Case cases[] = {
        {32, std::nullopt, std::nullopt},
        {-1, std::nullopt, std::nullopt},
        {std::nullopt, 16, std::nullopt},
        {std::nullopt, -1, std::nullopt},
        {std::nullopt, std::nullopt, 16},
        {std::nullopt, std::nullopt, -1},
        {1, 2, 256},  // valid values before a bad one are not taken either
        {300, 2, 3},
    };
    for (const Case& c : cases) {
        Screen screen;
        // Settings other than the defaults, so that a partial change and a reset to the start
        // colours would both show in the comparisons below.
        setColor(screen, 15, 12, 3);
        const Screen before = screen;
        EXPECT_EQ(illegalCallCode([&] { setColor(screen, c.foreground, c.background, c.border); }),
                  5);
        EXPECT_EQ(screen.foreground, before.foreground);
        EXPECT_EQ(screen.background, before.background);
        EXPECT_EQ(screen.border, before.border);
        EXPECT_EQ(screen.textColor, before.textColor);
        EXPECT_EQ(screen.clearColor, before.clearColor);
        EXPECT_EQ(screen.displayBorder, before.displayBorder);
    }
}

TEST(Locate, AcceptsTheWholeScreenWhileTheKeyLineIsOff) {
    for (const Position p : {Position{1, 1}, Position{25, 1}, Position{24, 80}, Position{25, 80}}) {
        Screen screen;
        // Switched on first because the cursor starts hidden; otherwise the check below could not
        // tell that locate leaves visibility alone.
        screen.cursorVisible = true;
        locate(screen, static_cast<std::int16_t>(p.row), static_cast<std::int16_t>(p.column));
        EXPECT_EQ(screen.cursor, p);
        EXPECT_TRUE(screen.cursorVisible);
        // screenText leaves out blank rows at the end, so a blank screen equals an empty list.
        EXPECT_EQ(screenText(screen), Lines{});
    }
}

TEST(Locate, OutOfRangeRaisesIllegalFunctionCallAndKeepsTheCursor) {
    struct Case {
        std::int16_t row, column;
        int width;
        bool keyLine;
    };
    // The limits depend on state: row 25 is refused while the key line is on, and column 41 is
    // refused at width 40 although the same column is valid at width 80.
    const Case cases[] = {
        {26, 1, 80, false}, {0, 5, 80, false},      {1, 81, 80, false}, {1, 0, 80, false},
        {-1, 1, 80, false}, {1, -32768, 80, false}, {25, 1, 80, true},  {1, 41, 40, false},
    };
    for (const Case& c : cases) {
        Screen screen;
        screen.width = c.width;
        setKeyLine(screen, c.keyLine ? KeyLine::On : KeyLine::Off);
        // A place away from the top left, so that a cursor sent home by mistake would be noticed.
        moveCursor(screen, Position{3, 7});
        EXPECT_EQ(illegalCallCode([&] { locate(screen, c.row, c.column); }), 5)
            << c.row << "," << c.column;
        EXPECT_EQ(screen.cursor, (Position{3, 7}));
    }
}

TEST(SetWidth, SameWidthNeitherClearsNorMovesTheCursor) {
    Screen screen;
    putText(screen, "HELLO");
    setWidth(screen, 80);
    EXPECT_EQ(screenText(screen), Lines{"HELLO"});
    EXPECT_EQ(screen.cursor, (Position{1, 6}));
}

TEST(SetWidth, NewWidthClearsInClearColourAndKeepsTheColours) {
    Screen screen;
    setColor(screen, 15, 12, std::nullopt);
    putText(screen, "HELLO");
    setWidth(screen, 40);
    EXPECT_EQ(screen.width, 40);
    EXPECT_EQ(screenText(screen), Lines{});
    EXPECT_EQ(screen.cursor, (Position{1, 1}));
    EXPECT_EQ(screen.textColor, WhiteOnRed);
    // The row has 40 letters because colorRow follows the current width. Rows 1 and 25 are both
    // checked since the clearing includes the row that scrolling leaves alone.
    EXPECT_EQ(colorRow(screen, 1, {{WhiteOnRed, 'W'}}), std::string(40, 'W'));
    EXPECT_EQ(colorRow(screen, 25, {{WhiteOnRed, 'W'}}), std::string(40, 'W'));

    putText(screen, std::string(40, 'X'));  // the wrap follows the new width
    EXPECT_EQ(screen.cursor, (Position{2, 1}));
}

TEST(SetWidth, OtherWidthsRaiseIllegalFunctionCallAndChangeNothing) {
    // Both neighbours of the two accepted widths, 40 and 80, are here, along with zero, negative
    // values and the smallest 16-bit number.
    for (const std::int16_t columns : {0, 1, 39, 41, 79, 81, 255, 256, -1, -32768}) {
        Screen screen;
        putText(screen, "HELLO");
        EXPECT_EQ(illegalCallCode([&] { setWidth(screen, columns); }), 5) << columns;
        EXPECT_EQ(screen.width, 80);
        EXPECT_EQ(screenText(screen), Lines{"HELLO"});
        EXPECT_EQ(screen.cursor, (Position{1, 6}));
    }
}

TEST(SetKeyLine, OffAtTheStartChangesNothing) {
    Screen screen = numberedScreen();
    moveCursor(screen, Position{4, 9});
    const Screen before = screen;
    setKeyLine(screen, KeyLine::Off);
    // Comparing all cells also catches a changed colour, and the "KEYS" on row 25 proves that
    // switching off what is already off does not blank the row.
    EXPECT_EQ(screen.cells, before.cells);
    EXPECT_EQ(screen.cursor, before.cursor);
    EXPECT_FALSE(screen.keyLineOn);
}

TEST(SetKeyLine, SwitchingDrawsOrBlanksRowTwentyFiveOnlyAndKeepsTheCursor) {
    Screen screen = numberedScreen();
    // Set after the numbered text is written, so that colour 1 * 16 + 14 = 0x1E on row 25 can only
    // come from the switch.
    setColor(screen, 14, 1, std::nullopt);
    moveCursor(screen, Position{4, 9});

    setKeyLine(screen, KeyLine::On);
    EXPECT_TRUE(screen.keyLineOn);
    EXPECT_EQ(rowText(screen, 25), "");
    EXPECT_EQ(rowText(screen, 24), "ROW 24");
    EXPECT_EQ(screen.cursor, (Position{4, 9}));

    EXPECT_EQ(colorRow(screen, 25, {{0x1E, 'b'}}), std::string(80, 'b'));
    EXPECT_EQ(illegalCallCode([&] { locate(screen, 25, 1); }), 5);  // row 25 is the key line's
}

TEST(SetKeyLine, TurningItOffBlanksRowTwentyFiveInClearColour) {
    Screen screen = numberedScreen();
    setKeyLine(screen, KeyLine::On);
    // moveCursor is needed here, as locate refuses row 25 while the key line is on. The text gives
    // the switch something to blank.
    moveCursor(screen, Position{25, 1});
    putText(screen, "KEYS");
    setColor(screen, 14, 1, std::nullopt);
    moveCursor(screen, Position{4, 9});

    setKeyLine(screen, KeyLine::Off);
    EXPECT_FALSE(screen.keyLineOn);
    EXPECT_EQ(rowText(screen, 25), "");
    EXPECT_EQ(colorRow(screen, 25, {{0x1E, 'b'}}), std::string(80, 'b'));
    EXPECT_EQ(rowText(screen, 24), "ROW 24");
    EXPECT_EQ(screen.cursor, (Position{4, 9}));
}

TEST(PutChar, WritesInTextColourAndMovesRight) {
    Screen screen;
    setColor(screen, 15, 12, std::nullopt);
    locate(screen, 2, 3);
    putText(screen, "HI");
    EXPECT_EQ(screenText(screen), (Lines{"", "  HI"}));
    EXPECT_EQ(colorRow(screen, 2, {{7, '.'}, {WhiteOnRed, 'W'}}).substr(0, 6), "..WW..");
    EXPECT_EQ(screen.cursor, (Position{2, 5}));
}

TEST(PutChar, OtherControlCodesAreWrittenAsCharacters) {
    Screen screen;
    // Backspace 8, tab 9 and escape 27 take a cell like any letter. Nine codes from column 1 leave
    // the cursor at column 10.
    for (const std::uint8_t code : {0, 1, 8, 9, 11, 27, 31, 127, 255}) putChar(screen, code);
    const std::uint8_t expected[] = {0, 1, 8, 9, 11, 27, 31, 127, 255};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(screen.cells[0][i].code, expected[i]) << i;
    EXPECT_EQ(screen.cursor, (Position{1, 10}));
}

TEST(PutChar, BellSoundsWithoutWritingOrMoving) {
    Screen screen;
    int bells = 0;
    screen.bell = [&] { ++bells; };
    locate(screen, 3, 4);
    putChar(screen, 7);
    EXPECT_EQ(bells, 1);
    EXPECT_EQ(screen.cursor, (Position{3, 4}));
    EXPECT_EQ(screenText(screen), Lines{});

    Screen silent;  // no bell wired: code 7 does nothing
    putChar(silent, 7);
    EXPECT_EQ(silent.cursor, (Position{1, 1}));
    EXPECT_EQ(screenText(silent), Lines{});
}

TEST(PutChar, CursorMovesAndLineEnds) {
    struct Case {
        std::uint8_t code;
        Position from;
        int width;
        Position to;
    };
    // Codes 13 and 10 both go to column 1 of the next row, 28 steps right and 29 steps left. The
    // steps pass over row ends by the current width, so 29 from 5,1 lands on 4,80 or 4,40, and at
    // 1,1 it stays.
    const Case cases[] = {
        {13, {5, 10}, 80, {6, 1}},   {10, {5, 10}, 80, {6, 1}},  {28, {5, 10}, 80, {5, 11}},
        {28, {5, 80}, 80, {6, 1}},   {28, {5, 40}, 40, {6, 1}},  {29, {5, 10}, 80, {5, 9}},
        {29, {1, 1}, 80, {1, 1}},    {29, {5, 1}, 80, {4, 80}},  {29, {5, 1}, 40, {4, 40}},
        {29, {25, 1}, 80, {24, 80}}, {13, {25, 7}, 80, {24, 1}},
    };
    for (const Case& c : cases) {
        Screen screen = numberedScreen();
        // Assigned directly because setWidth would clear the numbered rows, and the cell
        // comparison would then have little text to protect.
        screen.width = c.width;
        moveCursor(screen, c.from);
        const auto cellsBefore = screen.cells;
        putChar(screen, c.code);
        EXPECT_EQ(screen.cursor, c.to)
            << "code " << int{c.code} << " from " << c.from.row << "," << c.from.column;
        // A line end from row 25 scrolls the text area, so cells may differ there; from the rows
        // above, these codes must leave every cell as it was.
        if (c.from.row < 25) {
            EXPECT_EQ(screen.cells, cellsBefore) << "code " << int{c.code};
        }
    }
}

TEST(PutChar, FormFeedClearsTheScreen) {
    Screen screen = numberedScreen();
    moveCursor(screen, Position{7, 7});
    putChar(screen, 12);
    EXPECT_EQ(screenText(screen), Lines{});
    EXPECT_EQ(screen.cursor, (Position{1, 1}));
}

TEST(PutChar, WrapsImmediatelyAfterTheLastColumn) {
    Screen screen;
    locate(screen, 3, 79);
    putText(screen, "AB");
    // The wrap comes with the character in column 80, not with the next one, so the cursor is on
    // row 4 before "C" is written.
    EXPECT_EQ(screen.cursor, (Position{4, 1}));
    putText(screen, "C");
    EXPECT_EQ(screenText(screen), (Lines{"", "", std::string(78, ' ') + "AB", "C"}));
}

TEST(PutChar, LastCellOfRowTwentyFourScrollsOntoABlankRow) {
    Screen screen = numberedScreen();
    locate(screen, 24, 80);
    putText(screen, "Z");
    EXPECT_EQ(screen.cursor, (Position{24, 1}));
    EXPECT_EQ(rowText(screen, 1), "ROW 2");
    // "Z" is written before the scroll and moves up with its row: 6 letters, 73 blanks and "Z"
    // fill the 80 columns.
    EXPECT_EQ(rowText(screen, 23), "ROW 24" + std::string(73, ' ') + "Z");
    EXPECT_EQ(rowText(screen, 24), "");
    EXPECT_EQ(rowText(screen, 25), "KEYS");
    ASSERT_EQ(screen.scrolledOffRows.size(), 1u);
    // The row pushed off the top is kept whole, with its colours.
    EXPECT_EQ(screen.scrolledOffRows[0], numberedScreen().cells[0]);
}

TEST(PutChar, WritingOnRowTwentyFiveWrapsIntoTheTextArea) {
    Screen screen = numberedScreen();
    locate(screen, 25, 80);
    putText(screen, "Z");
    EXPECT_EQ(screen.cursor, (Position{24, 1}));
    EXPECT_EQ(rowText(screen, 25), "KEYS" + std::string(75, ' ') + "Z");
    // The wrap from row 25 scrolls rows 1 to 24, while row 25 keeps its text and the new "Z".
    EXPECT_EQ(rowText(screen, 23), "ROW 24");
}

TEST(PutChar, CursorOutsideTheGridWritesNothing) {
    Screen screen;
    // moveCursor takes a position without a range check, so writing has to cope with a cursor off
    // the grid.
    moveCursor(screen, Position{30, 90});
    putText(screen, "X");
    EXPECT_EQ(screenText(screen), Lines{});
    EXPECT_EQ(screen.cursor, (Position{24, 1}));  // past the width: a line end from below row 24
}

// Glyphs put as one run give the screen of the same glyphs put one by one,
// wherever the run starts and however long it is (up to the cursor's wrap, as runs go).
TEST(PutGlyphs, ARunPutsWhatGlyphsPutOneByOnePut) {
    std::vector<std::uint8_t> codes(MaxColumns);
    // The step 3 makes neighbouring codes differ, so a shifted or swapped glyph shows. Past 255
    // the cast wraps: index 27 gives 176 + 81 = 257, stored as 1.
    for (std::size_t i = 0; i < codes.size(); ++i)
        codes[i] = static_cast<std::uint8_t>(0xB0 + 3 * i);
    for (const int width : {40, 80}) {
        for (const Position start :
             {Position{3, 1}, Position{3, 2}, Position{3, 7}, Position{24, 1},
              Position{24, width - 5}, Position{24, width}}) {
            Screen probe;
            setWidth(probe, static_cast<std::int16_t>(width));
            moveCursor(probe, start);
            for (std::size_t count = 1; count <= roomBeforeWrap(probe); ++count) {
                SCOPED_TRACE(::testing::Message() << width << " columns, row " << start.row
                                                  << " column " << start.column << ", " << count);
                Screen byRun = numberedScreen();
                Screen oneByOne = numberedScreen();
                for (Screen* screen : {&byRun, &oneByOne}) {
                    // The width comes first because a change to 40 clears the screen and homes the
                    // cursor. With the colour set afterwards, new glyphs differ in colour from the
                    // cells around them.
                    setWidth(*screen, static_cast<std::int16_t>(width));
                    setColor(*screen, 14, 4, std::nullopt);
                    moveCursor(*screen, start);
                }
                putGlyphs(byRun, codes.data(), count);
                for (std::size_t i = 0; i < count; ++i) putGlyph(oneByOne, codes[i]);
                EXPECT_EQ(byRun.cells, oneByOne.cells);
                EXPECT_EQ(byRun.cursor, oneByOne.cursor);
            }
        }
    }
}

TEST(NewLine, AtRowTwentyFiveScrollsTheTextAreaAndLeavesRowTwentyFive) {
    Screen screen = numberedScreen();
    moveCursor(screen, Position{25, 3});
    newLine(screen);
    EXPECT_EQ(screen.cursor, (Position{24, 1}));
    EXPECT_EQ(rowText(screen, 1), "ROW 2");
    EXPECT_EQ(rowText(screen, 23), "ROW 24");
    EXPECT_EQ(rowText(screen, 24), "");
    EXPECT_EQ(rowText(screen, 25), "KEYS");
}

TEST(NewLine, BelowRowTwentyFourMovesDownWithoutScrolling) {
    Screen screen = numberedScreen();
    moveCursor(screen, Position{23, 40});
    newLine(screen);
    EXPECT_EQ(screen.cursor, (Position{24, 1}));
    EXPECT_EQ(rowText(screen, 1), "ROW 1");
    // Going from row 23 to row 24 still fits in the text area, so no row is pushed off.
    EXPECT_TRUE(screen.scrolledOffRows.empty());
}

TEST(ScrollUp, MovesRowsOneToTwentyFourOnlyAndBlanksRowTwentyFourInClearColour) {
    Screen screen = numberedScreen();
    setColor(screen, 14, 1, std::nullopt);
    moveCursor(screen, Position{10, 10});
    scrollUp(screen);
    scrollUp(screen);

    Lines expected;
    for (int row = 3; row <= 24; ++row) expected.push_back("ROW " + std::to_string(row));
    // Rows 3 to 24 make 22 lines; the two blanked rows and the unmoved "KEYS" bring the list to
    // 25.
    expected.insert(expected.end(), {"", "", "KEYS"});
    EXPECT_EQ(screenText(screen), expected);
    // This row was blanked as row 24 by the first scroll and carried up by the second, colour
    // included.
    EXPECT_EQ(colorRow(screen, 23, {{0x1E, 'b'}}), std::string(80, 'b'));
    EXPECT_EQ(colorRow(screen, 24, {{0x1E, 'b'}}), std::string(80, 'b'));
    EXPECT_EQ(screen.cursor, (Position{10, 10}));  // scrolling alone does not move the cursor

    ASSERT_EQ(screen.scrolledOffRows.size(), 2u);
    // Rows are kept oldest first, in the colours they had when written, not the clear colour set
    // later.
    const Screen original = numberedScreen();
    EXPECT_EQ(screen.scrolledOffRows[0], original.cells[0]);
    EXPECT_EQ(screen.scrolledOffRows[1], original.cells[1]);
}

TEST(ScrollUp, MovesTheEditorPositionsWithTheTextFromRowTwo) {
    struct Case {
        Position start, saved, startAfter, savedAfter;
    };
    // Positions go up one row and keep their column. From row 1 there is no row to go to, so that
    // case stays unchanged.
    const Case cases[] = {
        {{24, 5}, {24, 9}, {23, 5}, {23, 9}},
        {{2, 1}, {3, 4}, {1, 1}, {2, 4}},
        {{1, 7}, {1, 9}, {1, 7}, {1, 9}},  // the start row leaves the screen: kept
    };
    for (const Case& c : cases) {
        Screen screen;
        screen.editStart = c.start;
        screen.editSaved = c.saved;
        scrollUp(screen);
        EXPECT_EQ(screen.editStart, c.startAfter);
        EXPECT_EQ(screen.editSaved, c.savedAfter);
    }
}

TEST(ClearScreen, BlanksAllRowsInClearColourAndHomesTheCursor) {
    Screen screen = numberedScreen();
    setColor(screen, 14, 0, 0);
    screen.cursorVisible = true;
    moveCursor(screen, Position{25, 5});
    clearScreen(screen);
    EXPECT_EQ(screenText(screen), Lines{});
    // Row 25 is included: unlike a scroll, a clear covers it as well.
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(colorRow(screen, row, {{YellowOnBlack, 'y'}}), std::string(80, 'y')) << row;
    }
    EXPECT_EQ(screen.cursor, (Position{1, 1}));
    EXPECT_TRUE(screen.cursorVisible);
    EXPECT_TRUE(screen.scrolledOffRows.empty());  // cleared rows are not a transcript
}

TEST(MoveCursor, SetsAnyPositionAndVisibilityIsItsOwnSwitch) {
    Screen screen;
    moveCursor(screen, Position{25, 80});
    EXPECT_EQ(screen.cursor, (Position{25, 80}));
    setCursorVisible(screen, true);
    EXPECT_TRUE(screen.cursorVisible);
    setCursorVisible(screen, false);
    EXPECT_FALSE(screen.cursorVisible);
    EXPECT_EQ(screen.cursor, (Position{25, 80}));
}

}  // namespace
}  // namespace brisalven

/*
 * Checks where printed items land on a text screen: which cells they fill, in which colour, and
 * where the cursor ends. A test sets up a Screen, often with the cursor at a chosen column of row
 * 1, prints to it, and compares rows and cursor with expected values. The cases show one order of
 * work: an item that would pass the right edge first ends the line, then its characters are
 * written with a wrap after the last column, and last the PrintEnd value acts on the cursor.
 * Positions count from 1, the indexes of screen.cells from 0.
 */
#include "console/printing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screen_text.h"

namespace brisalven {
namespace {

using testing::colorRow;
using testing::putText;
using testing::rowText;
using testing::screenText;
using Lines = std::vector<std::string>;

std::string blanks(int count) {
    return std::string(count, ' ');
}

// The width is set before the cursor moves, so the column belongs to the line in use. With row 1
// as the start, row 2 in an expected cursor means that the line ended or wrapped once.
Screen screenAt(int column, int width = 80) {
    Screen screen;
    screen.width = width;
    moveCursor(screen, Position{1, column});
    return screen;
}

// An empty item writes nothing, yet its line end counts even at column 1: two calls take the
// cursor from row 1 to row 3. A blank screen gives no lines in screenText, so the cursor has to
// show it.
TEST(PrintText, EmptyTextWithNewLineOnlyEndsTheLine) {
    Screen screen = screenAt(1);
    printText(screen, "", PrintEnd::NewLine);
    printText(screen, "", PrintEnd::NewLine);
    EXPECT_EQ(screenText(screen), Lines{});
    EXPECT_EQ(screen.cursor, (Position{3, 1}));

    Screen atEdge = screenAt(80);
    printText(atEdge, "", PrintEnd::Stay);  // an empty item always fits
    EXPECT_EQ(atEdge.cursor, (Position{1, 80}));
}

// An item fits when column + length - 1 is at most the width. Ten characters at column 71 end at
// 80 and stay; eleven would end at 81, so they start on row 2 and leave the cursor at column 12.
TEST(PrintText, StartsOnANewLineWhenTheTextDoesNotFit) {
    struct Case {
        int width, column, length;
        PrintEnd end;
        Lines lines;
        Position cursor;
    };
    const std::string ten(10, 'A');
    // A NewLine comes on top of the wrap: ten characters from column 71 already bring the cursor
    // to row 2, and the line end then takes it to row 3, with row 2 left empty.
    const Case cases[] = {
        // Exactly fits: ends in the last column and the wrap takes the cursor down.
        {80, 71, 10, PrintEnd::Stay, {blanks(70) + ten}, {2, 1}},
        {80, 71, 10, PrintEnd::NewLine, {blanks(70) + ten}, {3, 1}},
        {80, 71, 11, PrintEnd::Stay, {"", ten + "A"}, {2, 12}},
        {80, 1, 11, PrintEnd::Stay, {ten + "A"}, {1, 12}},
        {80, 80, 1, PrintEnd::Stay, {blanks(79) + "A"}, {2, 1}},
        {80, 80, 2, PrintEnd::Stay, {"", "AA"}, {2, 3}},
        // Wider than the line: at column 1 it is broken by the wrap, elsewhere it moves first.
        {80, 1, 100, PrintEnd::Stay, {std::string(80, 'A'), std::string(20, 'A')}, {2, 21}},
        {80, 5, 100, PrintEnd::Stay, {"", std::string(80, 'A'), std::string(20, 'A')}, {3, 21}},
        {40, 31, 10, PrintEnd::Stay, {blanks(30) + ten}, {2, 1}},
        {40, 31, 11, PrintEnd::Stay, {"", ten + "A"}, {2, 12}},
    };
    for (const Case& c : cases) {
        Screen screen = screenAt(c.column, c.width);
        printText(screen, std::string(c.length, 'A'), c.end);
        EXPECT_EQ(screenText(screen), c.lines) << c.length << " at " << c.column;
        EXPECT_EQ(screen.cursor, c.cursor) << c.length << " at " << c.column;
    }
}

// The stops are columns 1, 9, 17 and so on, and a TAB moves at least one column. After A in column
// 1 it fills columns 2 to 8, so B stands in column 9 and the cursor ends at 10.
TEST(PrintText, TabPrintsBlanksToTheNextEighthColumn) {
    struct Case {
        int column;
        std::string text;
        Lines lines;
        Position cursor;
    };
    const Case cases[] = {
        {1, "A\tB", {"A       B"}, {1, 10}},
        {1, "1234567\tX", {"1234567 X"}, {1, 10}},  // one blank suffices
        {9, "\tX", {blanks(16) + "X"}, {1, 18}},    // at a tab column: a whole stop further
        {1, "\t\t", {}, {1, 17}},
        {79, "\t", {}, {2, 1}},  // the wrap reaches column 1, a stop
        {71, "ABCDEFGHI\t", {blanks(70) + "ABCDEFGHI"}, {2, 1}},  // a TAB counts 1 for the fit
    };
    for (const Case& c : cases) {
        Screen screen = screenAt(c.column);
        printText(screen, c.text, PrintEnd::Stay);
        EXPECT_EQ(screenText(screen), c.lines) << c.text << " at " << c.column;
        EXPECT_EQ(screen.cursor, c.cursor) << c.text << " at " << c.column;
    }
}

// A TAB overwrites the cells it passes: from column 2, seven blanks replace the X in columns 2 to
// 8. A cell's colour is background * 16 + foreground, so 4 and 15 give 0x4F.
TEST(PrintText, TabBlanksTakeTheTextColour) {
    Screen screen = screenAt(1);
    putText(screen, "XXXXXXXXXX");
    moveCursor(screen, Position{1, 2});
    setColor(screen, 15, 4, std::nullopt);
    printText(screen, "\t", PrintEnd::Stay);
    EXPECT_EQ(rowText(screen, 1), "X       XX");
    EXPECT_EQ(colorRow(screen, 1, {{7, '.'}, {0x4F, 'W'}}).substr(0, 11), ".WWWWWWW...");
}

TEST(PrintNumber, WritesSignTextAndOneBlank) {
    struct Case {
        std::int32_t value;
        std::string text;
    };
    // Zero and positive values have a blank in the place of the minus sign, so 12345 takes seven
    // columns with its trailing blank, and -5 takes three.
    for (const Case& c : {Case{12345, " 12345 "}, Case{0, " 0 "}, Case{-5, "-5 "},
                          Case{600000, " 600000 "}, Case{-600000, "-600000 "}}) {
        Screen screen;
        setColor(screen, 14, 1, std::nullopt);
        printNumber(screen, Single::fromInteger(c.value), PrintEnd::Stay);
        const int length = static_cast<int>(c.text.size());
        // One cell more than the text is compared. It must still have the start colour 7, which
        // shows that nothing is written behind the trailing blank.
        EXPECT_EQ(colorRow(screen, 1, {{0x1E, 'y'}, {7, '.'}}).substr(0, length + 1),
                  std::string(length, 'y') + ".")
            << c.value;
        // The codes are read straight from the cells, since rowText trims trailing blanks and
        // would hide the one that is tested here.
        std::string shown;
        for (int i = 0; i < length; ++i) shown += static_cast<char>(screen.cells[0][i].code);
        EXPECT_EQ(shown, c.text);
        EXPECT_EQ(screen.cursor, (Position{1, length + 1})) << c.value;
    }
}

TEST(PrintNumber, TheTrailingBlankCountsForTheFit) {
    struct Case {
        int column;
        PrintEnd end;
        Lines lines;
        Position cursor;
    };
    // " 12345 " is seven characters long: from column 74 it ends at 80 and wraps, from column 75
    // it would end at 81 and so moves to row 2. Without the trailing blank it would still fit at
    // 75.
    const Case cases[] = {
        {74, PrintEnd::Stay, {blanks(73) + " 12345"}, {2, 1}},
        {74, PrintEnd::NewLine, {blanks(73) + " 12345"}, {3, 1}},
        {75, PrintEnd::Stay, {"", " 12345"}, {2, 8}},
        {1, PrintEnd::NewLine, {" 12345"}, {2, 1}},
    };
    for (const Case& c : cases) {
        Screen screen = screenAt(c.column);
        printNumber(screen, Single::fromInteger(12345), c.end);
        EXPECT_EQ(screenText(screen), c.lines) << c.column;
        EXPECT_EQ(screen.cursor, c.cursor) << c.column;
    }
}

TEST(PrintNumber, ResultLineHasTwoBlanksBeforeTheDigits) {
    Screen screen;
    printText(screen, "TOTAL B.T.U. PER HOUR ARE ", PrintEnd::Stay);
    printNumber(screen, Single::fromInteger(12345), PrintEnd::NewLine);
    EXPECT_EQ(screenText(screen), Lines{"TOTAL B.T.U. PER HOUR ARE  12345"});
    EXPECT_EQ(screen.cursor, (Position{2, 1}));
}

// Zones are 14 columns wide and start at 1, 15, 29, 43, 57 and 71. The cursor goes to the next
// start if that zone's last column is within the width, otherwise to a new line. At width 80 the
// zone at 57 ends at 70, but one at 71 would end at 84; at width 40 the zone at 29 would end at
// 42.
TEST(PrintEnd, NextZoneGoesToTheNextZoneThatFitsWhole) {
    struct Case {
        int width, column;
        Position cursor;
    };
    const Case cases[] = {
        {80, 1, {1, 15}},  {80, 2, {1, 15}},  {80, 14, {1, 15}},
        {80, 15, {1, 29}}, {80, 43, {1, 57}}, {80, 44, {1, 57}},
        {80, 56, {1, 57}}, {80, 57, {2, 1}},  // the zone at 71 is never reached
        {80, 66, {2, 1}},  {80, 80, {2, 1}},  {40, 14, {1, 15}},
        {40, 15, {2, 1}},
    };
    for (const Case& c : cases) {
        Screen screen = screenAt(c.column, c.width);
        printText(screen, "", PrintEnd::NextZone);
        EXPECT_EQ(screenText(screen), Lines{}) << c.column;
        EXPECT_EQ(screen.cursor, c.cursor) << "width " << c.width << " column " << c.column;
    }
}

// The number with its trailing blank leaves the cursor at column 8, so AB starts at 15. That
// leaves it at 17, so -5 starts at 29 and its own blank ends at 31.
TEST(PrintEnd, NextZoneAfterItems) {
    Screen screen;
    printNumber(screen, Single::fromInteger(12345), PrintEnd::NextZone);
    printText(screen, "AB", PrintEnd::NextZone);
    printNumber(screen, Single::fromInteger(-5), PrintEnd::Stay);
    EXPECT_EQ(screenText(screen), Lines{" 12345" + blanks(8) + "AB" + blanks(12) + "-5"});
    EXPECT_EQ(screen.cursor, (Position{1, 32}));
}

TEST(PrintTab, TargetsTheColumnModuloTheWidth) {
    struct Case {
        int width, column;
        std::int16_t target;
        Position cursor;
    };
    // A target above the width is reduced by it: 100 becomes 20 and 32767 becomes 47, while 80
    // stays 80 and does not become 0. Targets below 1 count as column 1. If the resulting column
    // is left of the cursor, the line ends first, as from 20 to 10; if it is the cursor's own
    // column, nothing moves.
    const Case cases[] = {
        {80, 5, 100, {1, 20}},   {80, 5, 81, {2, 1}},     {80, 1, 81, {1, 1}},
        {80, 1, 0, {1, 1}},      {80, 3, 0, {2, 1}},      {80, 3, -5, {2, 1}},
        {80, 1, -32768, {1, 1}}, {80, 1, 32767, {1, 47}}, {80, 10, 10, {1, 10}},
        {80, 20, 10, {2, 10}},   {80, 1, 80, {1, 80}},    {40, 1, 41, {1, 1}},
        {40, 1, 60, {1, 20}},
    };
    for (const Case& c : cases) {
        Screen screen = screenAt(c.column, c.width);
        printTab(screen, c.target);
        EXPECT_EQ(screenText(screen), Lines{}) << c.target << " from " << c.column;
        EXPECT_EQ(screen.cursor, c.cursor) << c.target << " from " << c.column;
    }
}

TEST(PrintTab, WritesBlanksInTheTextColour) {
    Screen screen;
    putText(screen, "XXXXXXXX");
    putText(screen, "YYYY");
    moveCursor(screen, Position{1, 3});
    setColor(screen, 15, 4, std::nullopt);
    // The target column itself is not written: from column 3 to 6 the blanks cover 3, 4 and 5, and
    // the X in column 6 stays.
    printTab(screen, 6);
    EXPECT_EQ(rowText(screen, 1), "XX   XXXYYYY");
    EXPECT_EQ(colorRow(screen, 1, {{7, '.'}, {0x4F, 'W'}}).substr(0, 8), "..WWW...");

    printTab(screen, 2);  // left of the cursor: a new line, then the blanks
    EXPECT_EQ(screen.cursor, (Position{2, 2}));
    EXPECT_EQ(colorRow(screen, 2, {{7, '.'}, {0x4F, 'W'}}).substr(0, 3), "W..");
}

// The check comes before anything is written, so just the cursor can change. At column 1 a new
// line would gain no room, so even 81 characters stay there; at column 2, 80 characters would end
// at 81 and go to row 2.
TEST(FitItem, EndsTheLineOnlyWhenTheItemDoesNotFitAndTheCursorIsNotAtColumnOne) {
    struct Case {
        int column, length;
        Position cursor;
    };
    for (const Case& c : {Case{80, 1, {1, 80}}, Case{80, 2, {2, 1}}, Case{1, 80, {1, 1}},
                          Case{1, 81, {1, 1}}, Case{2, 80, {2, 1}}, Case{41, 40, {1, 41}}}) {
        Screen screen = screenAt(c.column);
        fitItem(screen, c.length);
        EXPECT_EQ(screen.cursor, c.cursor) << c.length << " at " << c.column;
    }
}

}  // namespace
}  // namespace brisalven

#include "platform/text/line_mode.h"

#include <gtest/gtest.h>

#include <string_view>

namespace brisalven {
namespace {

void print(Screen& screen, std::string_view text) {
    for (char c : text) putChar(screen, static_cast<std::uint8_t>(c));
}

// Types a line as the terminal's echo shows it, and as the line editor echoes it on the screen.
void typeLine(Screen& screen, LineModeWriter& lines, std::string_view answer) {
    for (char c : answer) {
        lines.typed(false);
        putChar(screen, static_cast<std::uint8_t>(c));
        EXPECT_EQ(lines.take(screen), "") << "the echo written again";
    }
    lines.typed(true);
    newLine(screen);
}

TEST(LineMode, EachQuestionBeforeItsAnswerAndNothingTwice) {
    Screen screen;
    LineModeWriter lines;
    print(screen, "TITLE   ");
    newLine(screen);
    newLine(screen);
    print(screen, "FIRST? ");
    EXPECT_EQ(lines.take(screen), "TITLE\n\nFIRST? ");
    EXPECT_EQ(lines.take(screen), "");
    typeLine(screen, lines, "12");
    print(screen, "?Redo from start");
    newLine(screen);
    print(screen, "FIRST? ");
    EXPECT_EQ(lines.take(screen), "?Redo from start\nFIRST? ");
    // Rows that scroll off between two key waits are written all the same, once.
    typeLine(screen, lines, "3");
    std::string expected;
    for (int i = 0; i < 30; ++i) {
        print(screen, "ROW " + std::to_string(i));
        newLine(screen);
        expected += "ROW " + std::to_string(i) + "\n";
    }
    print(screen, "NEXT? ");
    EXPECT_EQ(lines.take(screen), expected + "NEXT? ");
    EXPECT_TRUE(screen.scrolledOffRows.empty());
    // An answer typed on the last row, whose line end scrolls.
    typeLine(screen, lines, "4");
    newLine(screen);
    print(screen, "*Break*");
    newLine(screen);
    EXPECT_EQ(lines.take(screen), "\n*Break*\n");
}

}  // namespace
}  // namespace brisalven

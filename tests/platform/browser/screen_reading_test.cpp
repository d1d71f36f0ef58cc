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
    std::vector<std::string> ask(const std::string& prompt) {
        writeText(screen, prompt + "? ");
        return textsToRead(reading, screen, true);
    }

    Screen screen;
    ScreenReading reading;
};

TEST_F(ScreenReadingTest, CompletedRowsThenTheQuestion) {
    line("BRISALVEN");
    line("");
    EXPECT_THAT(ask("FLOOR AREA"), ElementsAre("BRISALVEN", "FLOOR AREA?"));
}

TEST_F(ScreenReadingTest, KeysTypedAtTheSameQuestionReadNothing) {
    ask("FLOOR AREA");
    writeText(screen, "12");
    EXPECT_THAT(textsToRead(reading, screen, true), IsEmpty());
}

TEST_F(ScreenReadingTest, TheAnsweredRowAndTheNextQuestion) {
    ask("FLOOR AREA");
    writeText(screen, "12");
    newLine(screen);
    line("");
    EXPECT_THAT(ask("NUMBER OF PERSONS IN ROOM"),
                ElementsAre("FLOOR AREA? 12", "NUMBER OF PERSONS IN ROOM?"));
}

TEST_F(ScreenReadingTest, RowsThatScrollOffUnreadAreReadOnce) {
    ask("FIRST");
    newLine(screen);
    for (int row = 1; row <= 30; ++row) line("ROW " + std::to_string(row));
    const auto texts = ask("LAST");
    ASSERT_EQ(texts.size(), 32u);
    EXPECT_EQ(texts.front(), "FIRST?");
    EXPECT_EQ(texts[30], "ROW 30");
    EXPECT_EQ(texts.back(), "LAST?");
    EXPECT_EQ(screen.cursor.row, 24);
    EXPECT_THAT(screen.scrolledOffRows, IsEmpty());
}

TEST_F(ScreenReadingTest, AfterAClearTheReadingStartsAtTheTop) {
    for (int row = 1; row <= 10; ++row) line("ROW " + std::to_string(row));
    ask("ONE");
    clearScreen(screen);
    line("TITLE");
    EXPECT_THAT(ask("TWO"), ElementsAre("TITLE", "TWO?"));
}

TEST_F(ScreenReadingTest, TheEndReadsTheLastRowsButNoQuestion) {
    ask("WATTS");
    newLine(screen);
    line("TONNAGE SIZE = 0");
    newLine(screen);
    EXPECT_THAT(textsToRead(reading, screen, false), ElementsAre("WATTS?", "TONNAGE SIZE = 0"));
}

}  // namespace
}  // namespace brisalven

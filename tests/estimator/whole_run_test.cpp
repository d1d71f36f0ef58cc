// Whole runs in process: the answers typed through the text host, the questionnaire on the real
// console, and the transcript and final screen compared row by row with what a user must see.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/screen_console.h"
#include "estimator/questionnaire.h"
#include "platform/text/text_host.h"
#include "support/screen_text.h"

namespace brisalven {
namespace {

struct RunResult {
    // Starts at a value that no test here expects, so a status never set cannot pass.
    int status = -1;
    std::vector<std::string> transcript;
    Screen finalScreen;
};

// Runs the estimate over real descriptors: a thread writes the input into a pipe, TextHost reads
// the other end and prints to a memory stream, and that stream is split into the transcript. The
// final screen is kept as well, because the transcript also holds rows that have scrolled off.
RunResult runWithInput(const std::string& input) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    // Fed from a thread of its own: more than a pipe holds waits for the run to read it.
    std::thread feeder([&input, fd = fds[1]] {
        // write may take only a part, so the loop goes on from what is written. Closing the
        // descriptor afterwards gives the reader its end of input.
        for (std::size_t written = 0; written < input.size();) {
            const ssize_t n = ::write(fd, input.data() + written, input.size() - written);
            if (n <= 0) break;
            written += static_cast<std::size_t>(n);
        }
        ::close(fd);
    });
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* out = ::open_memstream(&data, &size);
    RunResult result;
    {
        // The inner scope ends the host and the console before the stream is closed, so neither
        // outlives it. The screen has to be taken while the console still exists.
        TextHost host(fds[0], out);
        PendingBreak pendingBreak;
        ScreenConsole console(host, pendingBreak);
        result.status = runEstimate(console);
        result.finalScreen = console.screen();
    }
    // data and size can be relied on only after a flush or a close, so this must come before the
    // text is read.
    std::fclose(out);
    std::istringstream lines(std::string(data, size));
    std::free(data);
    char rest[4096];
    // A run that stops early leaves input unread, and the feeder could then wait in write without
    // end. Reading until the pipe is empty and closed lets it finish, so this has to come before
    // join.
    while (::read(fds[0], rest, sizeof rest) > 0) {
    }
    feeder.join();
    ::close(fds[0]);
    for (std::string line; std::getline(lines, line);) result.transcript.push_back(line);
    return result;
}

std::string answers(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

// Empty rows are kept, because the blank rows of the transcript must match too.
std::vector<std::string> expectedLines(const char* text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);  // the raw literal's first line break
    while (std::getline(in, line)) result.push_back(line);
    return result;
}

const char* const TitleRows = R"rows(

                             BRISALVEN
                                       BY
                             TORVAMEL)rows";

// Rows carry no trailing blanks. The blank lines that paint the title box therefore leave no text,
// and an empty answer leaves its row ending in the question mark.
constexpr const char* AllZeroTranscript = R"rows(

                             BRISALVEN
                                       BY
                             TORVAMEL



WIDTH IN FT. OF DOORS AND ARCHES BETWEEN COOLED & UNCOOLED ROOM?


         SUN THRU WINDOWS (SQUARE FEET)

SUN THRU WINDOW FACING N.E.?

SUN THRU WINDOW FACING E.?

SUN THRU WINDOW FACING S.E.?

SUN THRU WINDOW FACING S.?

SUN THRU WINDOW FACING S.W.?

SUN THRU WINDOW FACING W.?

SUN THRU WINDOW FACING N.W.?

SUN THRU WINDOW FACING N.?


CONDUCTION THRU WINDOWS (SQUARE FEET)

TOTAL SQUARE FEET OF SINGLE GLASS?
TOTAL SQUARE FEET OF DOUBLE GLASS OR BLOCK?


               WALLS (LINEAR FEET)

OUTSIDE WALLS NORTH EXPOSURE?

OTHER THAN NORTH EXPOSURE?

INSIDE WALLS BETWEEN CONDITION & UNCONDITION SPACES?
               CEILING (SQUARE FEET)

UNINSULATED WITH NO SPACE ABOVE?

INSULATED 1 INCH OR MORE, NO SPACE ABOVE?

UNINSULATED WITH ATTIC SPACE ABOVE?

INSULATED WITH ATTIC SPACE ABOVE?

OCCUPIED SPACE ABOVE?


               FLOOR (SQUARE FEET)


FLOOR AREA?


                             PEOPLE

NUMBER OF PERSONS IN ROOM?


                       ELECTRICAL EQUIPMENT

TOTAL WATTS?


TOTAL B.T.U. PER HOUR ARE  0


TONNAGE SIZE = 0)rows";

TEST(WholeRun, AllZeroAnswersGiveTheFullTranscriptAndZeroResults) {
    RunResult run = runWithInput(std::string(22, '\n'));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.transcript, expectedLines(AllZeroTranscript));
    // The final screen: the last 24 rows of the run, the two result lines, one empty row after
    // them, and the cursor shown below it.
    auto rows = testing::screenText(run.finalScreen);
    // Index 21 is screen row 22; row 23 is empty and the cursor stands in row 24.
    ASSERT_EQ(rows.size(), 22u);
    EXPECT_EQ(rows[18], "TOTAL B.T.U. PER HOUR ARE  0");
    EXPECT_EQ(rows[21], "TONNAGE SIZE = 0");
    EXPECT_EQ(run.finalScreen.cursor, (Position{24, 1}));
    EXPECT_TRUE(run.finalScreen.cursorVisible);
}

TEST(WholeRun, EveryMenuAndItsChoices) {
    RunResult run =
        runWithInput(answers({"3",  "10", "1",  "10", "2",  "10", "3", "10", "1", "-10", "2",
                              "10", "3",  "10", "4",  "10", "2",  "3", "20", "1", "20",  "2",
                              "10", "1",  "1",  "2",  "3",  "4",  "5", "6",  "7", "1000"}));
    EXPECT_EQ(run.status, 0);
    const std::vector<std::string>& t = run.transcript;
    // The first transcript line that starts with `start`.
    auto at = [&t](const std::string& start) {
        auto it = std::find_if(t.begin(), t.end(), [&start](const std::string& line) {
            return line.starts_with(start);
        });
        EXPECT_NE(it, t.end()) << start;
        return it;
    };
    const std::vector<std::string> shading{"1......NO SHADES", "2......INSIDE SHADES",
                                           "3......OUTSIDE AWNINGS", ""};
    for (const char* facing : {"N.E.", "E.", "S.E.", "S.", "S.W.", "W.", "N.W."}) {
        // The question mark is needed: without it, a search for S. would stop at S.E., which is
        // asked earlier.
        auto question = at(std::string("SUN THRU WINDOW FACING ") + facing + "?");
        // The lines up to question + 6 are read below, so they must exist.
        ASSERT_LT(question + 6, t.end());
        EXPECT_TRUE(std::equal(shading.begin(), shading.end(), question + 1)) << facing;
        EXPECT_TRUE((question + 5)->starts_with("ENTER (1-2-3)? ")) << facing;
        EXPECT_EQ(*(question + 6), "") << facing;
    }
    auto north = at("SUN THRU WINDOW FACING N.? 10");
    // N. has no menu, so two empty lines and the next heading follow it directly.
    EXPECT_EQ(*(north + 1), "");
    EXPECT_EQ(*(north + 3), "CONDUCTION THRU WINDOWS (SQUARE FEET)");
    for (const char* wall : {"OUTSIDE WALLS NORTH EXPOSURE? ", "OTHER THAN NORTH EXPOSURE? ",
                             "INSIDE WALLS BETWEEN CONDITION & UNCONDITION SPACES? "}) {
        auto question = at(wall);
        EXPECT_EQ(*(question + 1), "1......LIGHT CONSTRUCTION") << wall;
        EXPECT_EQ(*(question + 2), "2......HEAVY CONSTRUCTION") << wall;
        // This menu reads its choice without a prompt text, so the line begins with the question
        // mark itself.
        EXPECT_TRUE((question + 3)->starts_with("? ")) << wall;
    }
    EXPECT_EQ(*(at("               CEILING") - 1), "? 1");  // no empty line before the heading
    // door 900; sun 600 + 400 + 200 + 750 - 450 + 450 + 0 + 10; glass 28 + 21;
    // walls 600 + 600 + 300; ceilings 19 + 16 + 36 + 20 + 15; floor 18; persons 4200;
    // watts 3410.
    EXPECT_EQ(t[t.size() - 4], "TOTAL B.T.U. PER HOUR ARE  12143");
    // 12143 / 12000 = 1.0119166..., printed to seven digits.
    EXPECT_EQ(t.back(), "TONNAGE SIZE = 1.011917");
}

TEST(WholeRun, AnOverflowingDoorWidthEndsTheRunAtOnce) {
    // 1E37 times 300 is 3E39, past the limit of about 1.7E38. The two zeros after it stay unread.
    RunResult run = runWithInput(answers({"1E37", "0", "0"}));
    EXPECT_EQ(run.status, 3);
    const std::vector<std::string>& t = run.transcript;
    ASSERT_GE(t.size(), 3u);
    EXPECT_EQ(t[t.size() - 3],
              "WIDTH IN FT. OF DOORS AND ARCHES BETWEEN COOLED & UNCOOLED ROOM? 1E37");
    EXPECT_EQ(t[t.size() - 2], "");
    EXPECT_EQ(t.back(), "Overflow at address 0011:0001");
    // The question is in row 8, the message in row 10 and the extra empty row is 11.
    EXPECT_EQ(run.finalScreen.cursor, (Position{12, 1}));  // one more empty row below the message
    EXPECT_EQ(run.finalScreen.width, 80);
}

TEST(WholeRun, InputEndingEarlyBreaks) {
    RunResult run = runWithInput("0\n0\n");
    // A break ends with the same status as an overflow; only the last line tells them apart.
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.transcript.back(), "*Break*");
    // The two zeros answer the door and N.E., so the third question is the one left waiting.
    EXPECT_EQ(run.transcript[run.transcript.size() - 2], "SUN THRU WINDOW FACING E.?");
}

// Past the 255th character every key of a line is refused with the beep; in a pipe nobody
// hears it, so an overlong line goes through as if it stopped at 255. Typed bells likewise.
TEST(WholeRun, AnOverlongLineInAPipeIsTakenAsItsFirst255Characters) {
    for (const char typed : {'0', '\a'}) {
        SCOPED_TRACE(static_cast<int>(typed));
        const std::string rest = std::string(22, '\n');
        const RunResult cut = runWithInput(std::string(255, typed) + "\n" + rest);
        // 100,000 characters are more than the usual Linux pipe buffer of 65,536 bytes, so this
        // run also needs the feeder thread.
        const RunResult overlong = runWithInput(std::string(100'000, typed) + "\n" + rest);
        EXPECT_EQ(overlong.status, cut.status);
        EXPECT_EQ(overlong.transcript, cut.transcript);
        EXPECT_EQ(testing::screenText(overlong.finalScreen), testing::screenText(cut.finalScreen));
    }
}

TEST(WholeRun, TitleBoxAndQuestionColours) {
    // Enter answers the door and Ctrl+C breaks at the next question, before the title rows can
    // scroll off.
    RunResult run = runWithInput(std::string(1, '\n') + "\x03");
    const Screen& s = run.finalScreen;
    // The high digit of an attribute is the background and the low digit the foreground: 0x4F is
    // white on red, 0x0E yellow on black.
    const testing::ColorLegend legend{{0x4F, 'R'}, {0x0E, 'y'}, {0x07, '.'}};
    // The box fills columns 25 to 58: 24 + 34 + 22 = 80.
    const std::string box = std::string(24, 'y') + std::string(34, 'R') + std::string(22, 'y');
    for (int row = 1; row <= 5; ++row) EXPECT_EQ(testing::colorRow(s, row, legend), box) << row;
    const auto title = expectedLines(TitleRows);
    for (int row = 1; row <= 4; ++row) EXPECT_EQ(testing::rowText(s, row), title[row - 1]) << row;
    EXPECT_EQ(testing::rowText(s, 5), "");
    const std::string question = testing::colorRow(s, 8, legend);
    // The question has 63 characters, and the question mark with its blank makes 65.
    EXPECT_EQ(question.substr(0, 65), std::string(65, 'y'));
    EXPECT_EQ(testing::rowText(s, 8).substr(63), "?");
}

}  // namespace
}  // namespace brisalven

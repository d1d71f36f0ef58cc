/*
 * Holds the questionnaire to its exact conversation with the console: which texts, cursor moves
 * and reads it sends, and in what order. runWith feeds whole-number answers to a RecordingConsole
 * and hands that console back, so the tests look at the finished call list and not at the
 * estimate. The all-zero run is compared call by call with AllZeroRun, while the run with non-zero
 * answers is searched question by question for the menu calls that follow.
 */
#include "estimator/questionnaire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tests/estimator/recording_console.h"

namespace brisalven {
namespace {

using testing::RecordingConsole;

// Dropping empty lines removes the line break that opens the raw literal. No call is lost by it,
// because an empty printed text is still recorded as text "" NewLine.
std::vector<std::string> lines(const char* text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) result.push_back(line);
    }
    return result;
}

RecordingConsole runWith(std::vector<std::int32_t> answers) {
    RecordingConsole console;
    for (auto a : answers) console.answers.push_back(Single::fromInteger(a));
    LoadEstimate estimate;
    EXPECT_THROW(runQuestionnaire(console, estimate), RecordingConsole::Ended);
    return console;
}

// One recorded call to a line, spelled as RecordingConsole spells it. A dash is a colour left out.
// The two blanks in "number  0" are the separator and the place that formatNumber keeps for a
// sign.
constexpr const char* AllZeroRun = R"run(
setColor 14 - -
keyLine off
width 80
clearScreen
setColor 15 12 -
locate 1 25
text "                                  " NewLine
locate 2 25
text "                                  " NewLine
locate 3 25
text "                                  " NewLine
locate 4 25
text "                                  " NewLine
locate 5 25
text "                                  " NewLine
locate 2 30
text "BRISALVEN" NewLine
locate 3 40
text "BY" NewLine
locate 4 30
text "TORVAMEL" NewLine
setColor 14 0 0
text "" NewLine
text "" NewLine
text "" NewLine
text "WIDTH IN FT. OF DOORS AND ARCHES BETWEEN COOLED & UNCOOLED ROOM" Stay
read "" 0
text "" NewLine
text "" NewLine
tab 10
text "SUN THRU WINDOWS (SQUARE FEET)" NewLine
text "" NewLine
read "SUN THRU WINDOW FACING N.E." 0
text "" NewLine
read "SUN THRU WINDOW FACING E." 0
text "" NewLine
read "SUN THRU WINDOW FACING S.E." 0
text "" NewLine
read "SUN THRU WINDOW FACING S." 0
text "" NewLine
read "SUN THRU WINDOW FACING S.W." 0
text "" NewLine
read "SUN THRU WINDOW FACING W." 0
text "" NewLine
read "SUN THRU WINDOW FACING N.W." 0
text "" NewLine
read "SUN THRU WINDOW FACING N." 0
text "" NewLine
text "" NewLine
text "CONDUCTION THRU WINDOWS (SQUARE FEET)" NewLine
text "" NewLine
read "TOTAL SQUARE FEET OF SINGLE GLASS" 0
read "TOTAL SQUARE FEET OF DOUBLE GLASS OR BLOCK" 0
text "" NewLine
text "" NewLine
tab 16
text "WALLS (LINEAR FEET)" NewLine
text "" NewLine
read "OUTSIDE WALLS NORTH EXPOSURE" 0
text "" NewLine
read "OTHER THAN NORTH EXPOSURE" 0
text "" NewLine
read "INSIDE WALLS BETWEEN CONDITION & UNCONDITION SPACES" 0
tab 16
text "CEILING (SQUARE FEET)" NewLine
text "" NewLine
read "UNINSULATED WITH NO SPACE ABOVE" 0
text "" NewLine
read "INSULATED 1 INCH OR MORE, NO SPACE ABOVE" 0
text "" NewLine
read "UNINSULATED WITH ATTIC SPACE ABOVE" 0
text "" NewLine
read "INSULATED WITH ATTIC SPACE ABOVE" 0
text "" NewLine
read "OCCUPIED SPACE ABOVE" 0
text "" NewLine
text "" NewLine
tab 16
text "FLOOR (SQUARE FEET)" NewLine
text "" NewLine
text "" NewLine
read "FLOOR AREA" 0
text "" NewLine
text "" NewLine
tab 30
text "PEOPLE" NewLine
text "" NewLine
read "NUMBER OF PERSONS IN ROOM" 0
text "" NewLine
text "" NewLine
tab 24
text "ELECTRICAL EQUIPMENT" NewLine
text "" NewLine
read "TOTAL WATTS" 0
text "" NewLine
text "" NewLine
text "TOTAL B.T.U. PER HOUR ARE " Stay
number  0 NewLine
text "" NewLine
text "" NewLine
text "TONNAGE SIZE =" Stay
number  0 NewLine
endProgram
)run";

TEST(Questionnaire, AllZeroRunAsksEveryQuestionInOrderAndShowsNoMenu) {
    // Comparing the whole lists also catches an extra call, a missing one or a changed order.
    auto console = runWith(std::vector<std::int32_t>(22, 0));
    EXPECT_EQ(console.calls, lines(AllZeroRun));
}

// The calls from a question to the next empty line or heading.
std::vector<std::string> afterQuestion(const RecordingConsole& console,
                                       const std::string& question) {
    // The closing quote is part of the match, so a search for FACING N. does not stop at FACING
    // N.E.
    auto at = std::find(console.calls.begin(), console.calls.end(), "read \"" + question + "\" 0");
    EXPECT_NE(at, console.calls.end()) << question;
    std::vector<std::string> result;
    // A tab has to end the search too, because the CEILING heading follows the inside wall menu
    // with no empty line between. rfind from position 0 tests only the start of the call.
    for (++at; at != console.calls.end() && *at != "text \"\" NewLine" && at->rfind("tab", 0) != 0;
         ++at)
        result.push_back(*at);
    return result;
}

// The 32 answers are 22 questions, 7 shading choices and 3 construction choices. The -10 shows
// that a negative area brings up the menu as well, and the 4 that a choice outside the menu is
// taken without asking again.
TEST(Questionnaire, EveryMenuFollowsItsNonZeroAnswerAndNorthHasNone) {
    // door, 7 shaded facings each with a choice, N, 2 glass, 3 walls each with a choice,
    // 5 ceilings, floor, persons, watts.
    auto console = runWith({1, 10, 1,  10, 2,  10, 3,  10, 1, -10, 2, 10, 3, 10, 4, 10,
                            2, 3,  20, 1,  20, 2,  10, 1,  1, 2,   3, 4,  5, 6,  7, 8});
    const std::vector<std::string> shadingMenu{"text \"1......NO SHADES\" NewLine",
                                               "text \"2......INSIDE SHADES\" NewLine",
                                               "text \"3......OUTSIDE AWNINGS\" NewLine",
                                               "text \"\" NewLine",
                                               "text \"ENTER (1-2-3)\" Stay",
                                               "read \"\" 0"};
    for (const char* facing : {"N.E.", "E.", "S.E.", "S.", "S.W.", "W.", "N.W."}) {
        // The menu's own empty line ends the collected calls; what stands before it is fixed.
        auto calls = afterQuestion(console, std::string("SUN THRU WINDOW FACING ") + facing);
        // Only the three option lines stand before the menu's empty line, so the comparison below
        // covers just the start of shadingMenu.
        ASSERT_EQ(calls.size(), 3u) << facing;
        EXPECT_TRUE(std::equal(calls.begin(), calls.end(), shadingMenu.begin())) << facing;
        auto menu = std::find(console.calls.begin(), console.calls.end(),
                              "read \"SUN THRU WINDOW FACING " + std::string(facing) + "\" 0");
        // Compared once more from the raw calls, starting one after the question, to take in the
        // empty line, the ENTER text and the read of the choice.
        EXPECT_TRUE(std::equal(shadingMenu.begin(), shadingMenu.end(), menu + 1)) << facing;
    }
    EXPECT_TRUE(afterQuestion(console, "SUN THRU WINDOW FACING N.").empty());
    const std::vector<std::string> constructionMenu{"text \"1......LIGHT CONSTRUCTION\" NewLine",
                                                    "text \"2......HEAVY CONSTRUCTION\" NewLine",
                                                    "read \"\" 0"};
    for (const char* wall : {"OUTSIDE WALLS NORTH EXPOSURE", "OTHER THAN NORTH EXPOSURE",
                             "INSIDE WALLS BETWEEN CONDITION & UNCONDITION SPACES"}) {
        // This menu has no empty line inside it, so its read is collected too and the whole menu
        // can be compared at once.
        EXPECT_EQ(afterQuestion(console, wall), constructionMenu) << wall;
    }
    // The whole run still ends with both result lines and the end of the program.
    EXPECT_EQ(console.calls.back(), "endProgram");
    // Seven shading choices, three construction choices and the door width, whose prompt is
    // printed as text before a read with an empty prompt: 7 + 3 + 1 = 11.
    EXPECT_EQ(std::count(console.calls.begin(), console.calls.end(), "read \"\" 0"), 11);
}

}  // namespace
}  // namespace brisalven

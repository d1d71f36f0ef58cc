/*
 * Checks the model's arithmetic by playing scripted answers through runQuestionnaire and reading
 * the LoadEstimate it leaves behind. answersWith widens a few given answers into a whole run of 22
 * questions, and estimateFor plays them on a RecordingConsole, which ends the run by throwing. The
 * list needs a menu choice right after each non-zero answer for a wall or a shaded window, or the
 * later answers shift to the wrong questions. The overflow tests call runQuestionnaire themselves,
 * because they need the RunTimeError and the recorded calls.
 */
#include "estimator/load_estimate.h"

#include <gtest/gtest.h>

#include "estimator/questionnaire.h"
#include "tests/estimator/recording_console.h"

namespace brisalven {
namespace {

Single n(std::int32_t v) {
    return Single::fromInteger(v);
}

// The answers of one run in the order they are asked, menu choices included only where a menu
// is shown; the questionnaire drives the model.
LoadEstimate estimateFor(std::vector<Single> answers) {
    testing::RecordingConsole console;
    console.answers.assign(answers.begin(), answers.end());
    LoadEstimate estimate;
    // Ended comes from endProgram or from a read with no answer left. The estimate is passed by
    // reference, so what was computed before the throw is still there to return.
    EXPECT_THROW(runQuestionnaire(console, estimate), testing::RecordingConsole::Ended);
    return estimate;
}

// All 22 questions zero except the ones given: {question index, answers at that question}.
std::vector<Single> answersWith(std::vector<std::pair<int, std::vector<Single>>> given) {
    std::vector<Single> answers;
    for (int q = 0; q < 22; ++q) {
        // The first entry for a question wins. A question without one gets a single zero, which is
        // enough because a zero window or wall answer brings up no menu.
        auto it = std::find_if(given.begin(), given.end(), [q](auto& g) { return g.first == q; });
        if (it == given.end()) {
            answers.push_back(Single{});
        } else {
            answers.insert(answers.end(), it->second.begin(), it->second.end());
        }
    }
    return answers;
}

// Question indexes.
enum Q {
    // The values must follow the order of asking, since answersWith compares them with its
    // question counter. From NE = 1 they count on to Watts = 21.
    Door = 0,
    NE = 1,
    E,
    SE,
    S,
    SW,
    W,
    NW,
    N,
    SingleGlass,
    DoubleGlass,
    NorthWall,
    OtherWall,
    InsideWall,
    Ceiling1,
    Ceiling2,
    Ceiling3,
    Ceiling4,
    Ceiling5,
    Floor,
    Persons,
    Watts
};

TEST(LoadEstimate, ModelCases) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::vector<Single>>> given;
        // A pointer to member lets one table check different fields; the loop below reads it as
        // e.*c.field.
        Single LoadEstimate::*field;
        Single expected;
    };
    const Single half = divide(n(1), n(2));
    // The expected values are worked out by hand: 3 feet of door times 300 is 900, 10 square feet
    // facing NE with choice 1 times 60 is 600, and together they make 1500.
    const std::vector<Case> cases{
        {"all zero", {}, &LoadEstimate::totalBtuPerHour, n(0)},
        {"door gain", {{Door, {n(3)}}, {NE, {n(10), n(1)}}}, &LoadEstimate::doorGain, n(900)},
        {"structure",
         {{Door, {n(3)}}, {NE, {n(10), n(1)}}},
         &LoadEstimate::structureTotal,
         n(1500)},
        {"total", {{Door, {n(3)}}, {NE, {n(10), n(1)}}}, &LoadEstimate::totalBtuPerHour, n(1500)},
        {"S choice 2",
         {{E, {n(10), n(3)}}, {S, {n(10), n(2)}}},
         &LoadEstimate::sunTotal,
         n(25 * 10 + 350)},
        {"choice 4 selects nothing", {{NE, {n(10), n(4)}}}, &LoadEstimate::sunTotal, n(0)},
        {"choice 0 selects nothing", {{W, {n(10), n(0)}}}, &LoadEstimate::sunTotal, n(0)},
        {"choice 1.5 selects nothing",
         {{SW, {n(10), add(n(1), half)}}},
         &LoadEstimate::sunTotal,
         n(0)},
        {"choice -1 selects nothing", {{NW, {n(10), n(-1)}}}, &LoadEstimate::sunTotal, n(0)},
        {"N is its own gain", {{N, {n(10)}}}, &LoadEstimate::sunTotal, n(10)},
        {"negative area lowers",
         {{Door, {n(3)}}, {SE, {n(-4), n(1)}}},
         &LoadEstimate::totalBtuPerHour,
         n(900 - 300)},
        {"glass",
         {{SingleGlass, {n(2)}}, {DoubleGlass, {n(3)}}},
         &LoadEstimate::conductionTotal,
         n(28 + 21)},
        {"inside light", {{InsideWall, {n(10), n(1)}}}, &LoadEstimate::wallTotal, n(300)},
        {"inside heavy", {{InsideWall, {n(10), n(2)}}}, &LoadEstimate::wallTotal, n(300)},
        {"north heavy, no inside",
         {{NorthWall, {n(20), n(2)}}},
         &LoadEstimate::structureTotal,
         n(400)},
        {"other light", {{OtherWall, {n(20), n(1)}}}, &LoadEstimate::wallTotal, n(1200)},
        {"wall choice 3 selects nothing",
         {{NorthWall, {n(20), n(3)}}},
         &LoadEstimate::wallTotal,
         n(0)},
        {"ceiling insulated x8", {{Ceiling2, {n(10)}}}, &LoadEstimate::ceilingTotal, n(80)},
        {"ceiling occupied x3", {{Ceiling5, {n(10)}}}, &LoadEstimate::ceilingTotal, n(30)},
        {"ceilings in order",
         {{Ceiling1, {n(1)}}, {Ceiling3, {n(1)}}, {Ceiling4, {n(1)}}},
         &LoadEstimate::ceilingTotal,
         n(19 + 12 + 5)},
        {"floor", {{Floor, {n(10)}}}, &LoadEstimate::structureTotal, n(30)},
        {"persons", {{Persons, {n(2)}}}, &LoadEstimate::peopleGain, n(1200)},
        {"watts", {{Watts, {n(1000)}}}, &LoadEstimate::electricalGain, n(3410)},
    };
    for (const auto& c : cases) {
        LoadEstimate e = estimateFor(answersWith(c.given));
        EXPECT_EQ(e.*c.field, c.expected) << c.name << ": got " << (e.*c.field).toDouble();
    }
}

TEST(LoadEstimate, DoorAndNorthEastGiveAnEighthOfATon) {
    LoadEstimate e = estimateFor(answersWith({{Door, {n(3)}}, {NE, {n(10), n(1)}}}));
    EXPECT_EQ(e.sunGain[indexOf(Orientation::NE)], n(600));
    // 1500 divided by 12000 is exactly 1/8, which a binary Single holds without rounding.
    EXPECT_EQ(tonnage(e, 75), divide(n(1), n(8)));
    // This is the Single nearest to 3.41, written out in full; the double 3.41 would not compare
    // equal.
    EXPECT_EQ(WattFactor.toDouble(), 3.4100000858306884765625);
}

TEST(LoadEstimate, AnUnselectedFactorStaysZero) {
    // Both sizes are non-zero, so the zeros below can come only from choices 4 and 0 selecting no
    // factor.
    LoadEstimate e = estimateFor(answersWith({{NE, {n(10), n(4)}}, {OtherWall, {n(5), n(0)}}}));
    EXPECT_TRUE(isZero(e.sunFactor[indexOf(Orientation::NE)]));
    EXPECT_TRUE(isZero(e.sunGain[indexOf(Orientation::NE)]));
    EXPECT_TRUE(isZero(e.wallFactor[indexOf(WallExposure::OtherOutside)]));
    EXPECT_TRUE(isZero(e.wallGain[indexOf(WallExposure::OtherOutside)]));
}

TEST(LoadEstimate, OverflowEndsTheRunAtItsStepWithNoLaterQuestion) {
    struct Case {
        int question;
        std::vector<Single> answers;
        // The step and the operation that failed. The whole-run test sees {17, 0x01} printed in
        // hexadecimal, as 0011:0001.
        ErrorPlace place;
        // The last call before the error. The ceilings are multiplied only after the fifth is
        // read, so an overflow in Ceiling2 still shows the OCCUPIED SPACE ABOVE question.
        const char* lastRead;
    };
    const Single huge = scaleByPowerOfTwo(n(1), 125);  // 2^125: times 300 overflows
    // The limit is 2^127: 2^124 times 8 just reaches it, and 2^126 times 3.41 passes it.
    const std::vector<Case> cases{
        {Door, {huge}, {17, 0x01}, "read \"\" 0"},
        {W, {huge, n(1)}, {31, 0x02}, "read \"\" 0"},
        {Ceiling2, {scaleByPowerOfTwo(n(1), 124)}, {59, 0x11}, "read \"OCCUPIED SPACE ABOVE\" 0"},
        {Watts, {scaleByPowerOfTwo(huge, 1)}, {71, 0x20}, "read \"TOTAL WATTS\" 0"},
    };
    for (const auto& c : cases) {
        testing::RecordingConsole console;
        auto answers = answersWith({{c.question, c.answers}});
        console.answers.assign(answers.begin(), answers.end());
        LoadEstimate estimate;
        try {
            runQuestionnaire(console, estimate);
            ADD_FAILURE() << "no overflow at question " << c.question;
        } catch (const testing::RecordingConsole::Ended&) {
            // A run that reaches its end throws Ended, which means here that the overflow did not
            // happen.
            ADD_FAILURE() << "no overflow at question " << c.question;
        } catch (const RunTimeError& error) {
            EXPECT_EQ(error.code, 6);
            EXPECT_EQ(error.place, c.place) << c.question;
            EXPECT_EQ(console.calls.back(), c.lastRead) << c.question;
        }
    }
}

TEST(LoadEstimate, OverflowInASumNamesTheAddition) {
    // Two sun gains of nearly 2^127 each: their sum overflows in the first addition.
    const Single big = scaleByPowerOfTwo(n(1), 119);  // times 150 and 120 stays below 2^127
    testing::RecordingConsole console;
    auto answers = answersWith({{W, {big, n(1)}}, {NW, {big, n(1)}}});
    console.answers.assign(answers.begin(), answers.end());
    LoadEstimate estimate;
    try {
        runQuestionnaire(console, estimate);
        ADD_FAILURE() << "no overflow";
    } catch (const RunTimeError& error) {
        // The sun additions are numbered from 0x03 for NE + E, so the one that brings in NW is
        // 0x08. The sum would be (150 + 120) * 2^119, more than the limit of 256 * 2^119.
        EXPECT_EQ(error.place, (ErrorPlace{35, 0x03 + 5}));  // W + NW, the sixth addition
        EXPECT_TRUE(isZero(estimate.sunTotal));  // the receiving field keeps its old value
    }
}

}  // namespace
}  // namespace brisalven

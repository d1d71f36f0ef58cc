#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "console/console.h"
#include "estimator/load_estimate.h"
#include "estimator/questions.h"
#include "runtime/run_end.h"

namespace brisalven {

// Printed from column 25 in five rows, it covers columns 25 to 58; the title lines are then
// written over rows 2 to 4.
inline constexpr std::string_view TitleBar = "                                  ";  // 34 blanks

namespace questionnaire_detail {

template <Console C>
void emptyLines(C& console, int count) {
    for (int i = 0; i < count; ++i) console.printText("", PrintEnd::NewLine);
}

template <Console C>
void heading(C& console, std::int16_t column, std::string_view text) {
    console.printTab(column);
    console.printText(text, PrintEnd::NewLine);
}

// The question's answer, with its prompt from the table.
template <Console C>
Single ask(C& console, std::size_t question) {
    return console.readNumber(Questions[question].prompt, 0,
                              {static_cast<std::uint8_t>(question), false});
}

// The choice of the menu that the question showed, read with the empty prompt.
template <Console C>
Single askChoice(C& console, std::size_t question) {
    return console.readNumber("", 0, {static_cast<std::uint8_t>(question), true});
}

// A section of one question: two empty lines, its heading at `column`, `blanks` empty lines.
template <Console C>
Single askSection(C& console, std::int16_t column, std::string_view title, int blanks,
                  std::size_t question) {
    emptyLines(console, 2);
    heading(console, column, title);
    emptyLines(console, blanks);
    return ask(console, question);
}

}  // namespace questionnaire_detail

// The last line stays open, so the choice, asked with an empty prompt, follows on it.
template <Console C>
void showShadingMenu(C& console) {
    console.printText("1......NO SHADES", PrintEnd::NewLine);
    console.printText("2......INSIDE SHADES", PrintEnd::NewLine);
    console.printText("3......OUTSIDE AWNINGS", PrintEnd::NewLine);
    console.printText("", PrintEnd::NewLine);
    console.printText("ENTER (1-2-3)", PrintEnd::Stay);
}

// Unlike the shading menu, this one ends its last line, so the choice is asked on a new one.
template <Console C>
void showConstructionMenu(C& console) {
    console.printText("1......LIGHT CONSTRUCTION", PrintEnd::NewLine);
    console.printText("2......HEAVY CONSTRUCTION", PrintEnd::NewLine);
}

// The shading and construction patterns: an area or a length, and for a non-zero one the menu,
// its choice (read right before it is used) and the gain from the selected factor.
template <Console C, typename Kind>
void askWithMenu(C& console, LoadEstimate& estimate, Single& answer, Single& choice,
                 void (*showMenu)(C&), void (*applyChoice)(LoadEstimate&, Kind, std::uint16_t),
                 Kind kind, std::size_t question) {
    answer = questionnaire_detail::ask(console, question);
    if (isZero(answer)) return;
    showMenu(console);
    choice = questionnaire_detail::askChoice(console, question);
    applyChoice(estimate, kind, Questions[question].step);
}

template <Console C>
void askSunArea(C& console, LoadEstimate& estimate, Orientation o) {
    askWithMenu(console, estimate, estimate.sunArea[indexOf(o)], estimate.shadingChoice,
                &showShadingMenu<C>, &applyShading, o, FirstSunQuestion + indexOf(o));
}

template <Console C>
void askWallLength(C& console, LoadEstimate& estimate, WallExposure e) {
    askWithMenu(console, estimate, estimate.wallLength[indexOf(e)], estimate.constructionChoice,
                &showConstructionMenu<C>, &applyConstruction, e, FirstWallQuestion + indexOf(e));
}

// The whole visible run: screen set-up, title box, every question in its fixed order, the two
// result lines, and the end of the program. Does not return.
template <Console C>
void runQuestionnaire(C& console, LoadEstimate& estimate) {
    using namespace questionnaire_detail;
    using enum Orientation;
    using enum WallExposure;

    console.setColor(14, std::nullopt, std::nullopt);  // 1
    console.setKeyLine(KeyLine::Off);                  // 2
    console.setWidth(80);                              // 3
    console.clearScreen();                             // 4
    console.setColor(15, 12, std::nullopt);            // 5
    for (std::int16_t row = 1; row <= 5; ++row) {      // 6 to 10
        console.locate(row, 25);
        console.printText(TitleBar, PrintEnd::NewLine);
    }
    console.locate(2, 30);  // 11
    console.printText("BRISALVEN", PrintEnd::NewLine);
    console.locate(3, 40);  // 12
    console.printText("BY", PrintEnd::NewLine);
    console.locate(4, 30);  // 13
    console.printText("TORVAMEL", PrintEnd::NewLine);
    console.setColor(14, 0, 0);  // 14

    emptyLines(console, 3);  // 15
    console.printText("WIDTH IN FT. OF DOORS AND ARCHES BETWEEN COOLED & UNCOOLED ROOM",
                      PrintEnd::Stay);                // 16
    estimate.doorWidth = ask(console, DoorQuestion);  // 17
    computeDoorGain(estimate, DoorStep);

    emptyLines(console, 2);                                  // 18
    heading(console, 10, "SUN THRU WINDOWS (SQUARE FEET)");  // 19
    emptyLines(console, 1);                                  // 20
    for (const Orientation o : {NE, E, SE, S, SW, W, NW}) {  // 21 to 33
        askSunArea(console, estimate, o);
        emptyLines(console, 1);
    }
    estimate.sunArea[indexOf(N)] = ask(console, NorthSunQuestion);  // 35
    computeSunTotal(estimate, SunTotalStep);

    emptyLines(console, 2);                                                         // 36
    console.printText("CONDUCTION THRU WINDOWS (SQUARE FEET)", PrintEnd::NewLine);  // 37
    emptyLines(console, 1);                                                         // 38
    estimate.singleGlassArea = ask(console, SingleGlassQuestion);                   // 39
    estimate.doubleGlassArea = ask(console, DoubleGlassQuestion);                   // 40
    computeConduction(estimate, ConductionStep);

    emptyLines(console, 2);                          // 41
    heading(console, 16, "WALLS (LINEAR FEET)");     // 42
    emptyLines(console, 1);                          // 43
    askWallLength(console, estimate, NorthOutside);  // 44
    emptyLines(console, 1);
    askWallLength(console, estimate, OtherOutside);  // 46
    emptyLines(console, 1);
    askWallLength(console, estimate, Inside);  // 48
    computeWallTotal(estimate, WallTotalStep);

    heading(console, 16, "CEILING (SQUARE FEET)");        // 49
    for (std::size_t k = 0; k < CeilingKindCount; ++k) {  // 50 to 59
        emptyLines(console, 1);
        estimate.ceilingArea[k] = ask(console, FirstCeilingQuestion + k);
    }
    computeCeiling(estimate, CeilingStep);

    // Floor, people and electrical equipment: two empty lines, the heading, the blank lines
    // under it, and the one question of the section.
    estimate.floorArea =
        askSection(console, 16, "FLOOR (SQUARE FEET)", 2, FloorQuestion);  // 60 to 63
    computeStructureTotal(estimate, StructureStep);
    estimate.persons = askSection(console, 30, "PEOPLE", 1, PersonsQuestion);  // 64 to 67
    computePeopleGain(estimate, PeopleStep);
    estimate.watts = askSection(console, 24, "ELECTRICAL EQUIPMENT", 1, WattsQuestion);  // 68 to 71
    computeTotal(estimate, TotalStep);

    emptyLines(console, 2);                                           // 72
    console.printText("TOTAL B.T.U. PER HOUR ARE ", PrintEnd::Stay);  // 73
    console.printNumber(estimate.totalBtuPerHour, PrintEnd::NewLine);
    emptyLines(console, 2);                               // 74
    console.printText("TONNAGE SIZE =", PrintEnd::Stay);  // 75
    console.printNumber(tonnage(estimate, TonnageStep), PrintEnd::NewLine);
    console.endProgram();  // 76
}

// A whole run on a Console that also offers the fatal end: a run-time error outside numeric
// entry ends the run with its message. Returns the run's end status; `estimate` holds what the
// run computed.
template <Console C>
requires requires(C& console, const RunTimeError& error) {
    // Only has to compile, it is not run: a Console without endWithError cannot use this overload.
    console.endWithError(error);
}
int runEstimate(C& console, LoadEstimate& estimate) {
    // Two try blocks are needed because a handler is not covered by its own try: a RunEnded thrown
    // by endWithError in the inner handler reaches the outer one.
    try {
        try {
            runQuestionnaire(console, estimate);
        } catch (const RunTimeError& error) {
            console.endWithError(error);
        }
    } catch (const RunEnded& end) {
        return end.status;
    }
    return NormalEndStatus;  // endProgram does not return
}

template <Console C>
requires requires(C& console, const RunTimeError& error) {
    console.endWithError(error);
}
// For callers that need only the status: the estimate starts at zero and is dropped on return.
int runEstimate(C& console) {
    LoadEstimate estimate;
    return runEstimate(console, estimate);
}

}  // namespace brisalven

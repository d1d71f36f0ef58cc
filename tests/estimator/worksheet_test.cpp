// The worksheet of whole runs: the answers typed through the scripted host into the real
// console, the worksheet built from what the run left, and its three renderings.
#include "estimator/worksheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "console/screen_console.h"
#include "number/format_number.h"
#include "number/parse_number.h"
#include "support/scripted_host.h"

namespace brisalven {
namespace {

// The answers typed ahead, each ended by Enter; the end of the script is a break.
Worksheet worksheetFor(const std::vector<std::string>& answers, const EntryWatch* watch = nullptr) {
    // Host and console are handed the same PendingBreak, so it is declared before them and, as
    // locals die in reverse order, outlives both.
    PendingBreak pendingBreak;
    testing::ScriptedHost host(pendingBreak);
    host.typeAhead();
    // An empty string types nothing before Enter, so it stands for Enter alone. The answers carry
    // no names and are matched by order only: a window or wall area of zero gets no menu question,
    // so changing such an area to or from zero shifts the meaning of the answers after it.
    for (const std::string& answer : answers) host.type(answer).press(EnterCode);
    ScreenConsole console(host, pendingBreak);
    return runWithWorksheet(console, watch);
}

// A bedroom: a door, three sunny windows with their shading, glass, walls with their
// construction, an attic ceiling, two persons and 750 watts.
const std::vector<std::string> Bedroom{"3", "0",  "20", "2",   "0",  "15",  "3",  "0",  "12", "1",
                                       "0", "10", "20", "27",  "12", "1",   "30", "2",  "14", "1",
                                       "0", "0",  "0",  "180", "0",  "180", "2",  "750"};

TEST(Worksheet, TextOfAWholeRun) {
    // The sun total is 800 + 300 + 1800 + 10 = 2910, the north window adding its bare area. With
    // doors 900, conduction 469, walls 1680, ceiling 900 and floor 540 that makes the structure's
    // 7399; people 1200 and 750 * 3.41 = 2557.5 bring the total to 11156.5. A window of zero area
    // leaves the factor column blank, while a ceiling of zero area still shows its factor.
    const char* const expected =
        "BRISALVEN WORKSHEET: how the estimate was made\n"
        "Numbers as the program prints them; gains in B.T.U. per hour.\n"
        "\n"
        "ITEM                                 TYPED       READ AS   FACTOR          GAIN\n"
        "-------------------------------------------------------------------------------\n"
        "DOORS AND ARCHES TO UNCOOLED ROOMS (FEET)\n"
        "  Door and arch width, feet              3             3      300           900\n"
        "SUN THROUGH WINDOWS (SQUARE FEET)\n"
        "  Window facing N.E.                     0             0                      0\n"
        "  Window facing E.                      20            20       40           800\n"
        "    Shading menu (1-2-3)                 2             2\n"
        "  Window facing S.E.                     0             0                      0\n"
        "  Window facing S.                      15            15       20           300\n"
        "    Shading menu (1-2-3)                 3             3\n"
        "  Window facing S.W.                     0             0                      0\n"
        "  Window facing W.                      12            12      150          1800\n"
        "    Shading menu (1-2-3)                 1             1\n"
        "  Window facing N.W.                     0             0                      0\n"
        "  Window facing N. (no factor)          10            10                     10\n"
        "Sun total                                                                  2910\n"
        "CONDUCTION THROUGH WINDOWS (SQUARE FEET)\n"
        "  Single glass                          20            20       14           280\n"
        "  Double glass or block                 27            27        7           189\n"
        "Conduction total                                                            469\n"
        "WALLS (LINEAR FEET)\n"
        "  Outside, north exposure               12            12       30           360\n"
        "    Construction menu (1-2)              1             1\n"
        "  Outside, other exposure               30            30       30           900\n"
        "    Construction menu (1-2)              2             2\n"
        "  Inside, to uncooled space             14            14       30           420\n"
        "    Construction menu (1-2)              1             1\n"
        "Wall total                                                                 1680\n"
        "CEILING (SQUARE FEET)\n"
        "  Uninsulated, no space above            0             0       19             0\n"
        "  Insulated, no space above              0             0        8             0\n"
        "  Uninsulated, attic above               0             0       12             0\n"
        "  Insulated, attic above               180           180        5           900\n"
        "  Occupied space above                   0             0        3             0\n"
        "Ceiling total                                                               900\n"
        "FLOOR (SQUARE FEET)\n"
        "  Floor area                           180           180        3           540\n"
        "Structure: doors+sun+conduction+walls+ceiling+floor                        7399\n"
        "PEOPLE\n"
        "  Persons in the room                    2             2      600          1200\n"
        "ELECTRICAL EQUIPMENT (WATTS)\n"
        "  Watts of electrical equipment        750           750     3.41        2557.5\n"
        "RESULT\n"
        "Total B.T.U. per hour: structure+people+electrical                      11156.5\n"
        "Tonnage: total / 12000                                                 .9297084\n"
        "Kilowatts: total / 3410 (3.41 B.T.U./h per watt)                       3.271701\n"
        "-------------------------------------------------------------------------------\n"
        "End: done, status 0\n";
    const std::string text = worksheetText(worksheetFor(Bedroom));
    EXPECT_EQ(text, expected);
    std::size_t start = 0;
    // The length measured leaves out the line end, so a line of exactly 80 characters passes. The
    // walk counts on the text closing with a line end, as the expected text does.
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
        start = end + 1;
    }
}

TEST(Worksheet, MachineNumbersCarryThePrintedDigits) {
    struct Case {
        Single value;
        const char* text;
    };
    // The digits are the screen's, at most seven, but the form is one that JSON accepts: a zero
    // stands before the point and the exponent has a small e. So 12345678 becomes 1.234568e+07,
    // and 10000000, with eight digits, becomes 1e+07. Among small values 30/12000 stays 0.0025,
    // while 1/12000 needs all seven digits and takes an exponent.
    const Case cases[] = {
        {Single{}, "0"},
        {Single::fromInteger(12345), "12345"},
        {divide(Single::fromInteger(1500), Single::fromInteger(12000)), "0.125"},
        {divide(Single::fromInteger(-1), Single::fromInteger(2)), "-0.5"},
        {Single::fromInteger(-5), "-5"},
        {Single::fromInteger(10000000), "1e+07"},
        {Single::fromInteger(12345678), "1.234568e+07"},
        {divide(Single::fromInteger(1), Single::fromInteger(12000)), "8.333333e-05"},
        {parseNumber("1E38").value, "1e+38"},
        {parseNumber("-1.5E-20").value, "-1.5e-20"},
        {divide(Single::fromInteger(30), Single::fromInteger(12000)), "0.0025"},
        {divide(Single::fromInteger(-30), Single::fromInteger(12000)), "-0.0025"},
        {divide(Single::fromInteger(12345), Single::fromInteger(12000)), "1.02875"},
    };
    for (const Case& c : cases) EXPECT_EQ(machineNumber(c.value), c.text) << c.text;
}

// The worksheets keep each number they print by its value: far more values than are kept, each
// asked for twice in turn with those that take its place, print as the screen prints them.
TEST(Worksheet, PrintedNumbersAreTheScreensWhateverWasPrintedBefore) {
    std::vector<Single> values;
    // Steps of 3 from -20000 to 19999 give 13334 numbers, each added whole and as a seventh; with
    // the two below that makes 26670 values.
    for (std::int32_t n = -20000; n <= 20000; n += 3) {
        values.push_back(Single::fromInteger(n));
        values.push_back(divide(Single::fromInteger(n), Single::fromInteger(7)));
    }
    values.push_back(parseNumber("1E38").value);
    values.push_back(parseNumber("-1.5E-20").value);
    for (int pass = 0; pass < 2; ++pass) {
        for (const Single value : values) {
            const std::string screen = formatNumber(value);
            // The screen's form may lead with a space, which printedNumber leaves out; a minus
            // sign stays. ASSERT_EQ ends the test at the first difference instead of reporting
            // thousands.
            ASSERT_EQ(printedNumber(value), screen[0] == ' ' ? screen.substr(1) : screen) << screen;
        }
        // The second pass runs backwards: the values printed last are asked for again at once, the
        // earliest only after all the others, so both a short and a long gap between two requests
        // are tried.
        std::reverse(values.begin(), values.end());
    }
}

TEST(Worksheet, AnswersAsTypedAndAsRead) {
    // The nine answers are the door, the seven windows from N.E. round to N.W., and the menu that
    // N.W. gets because its area is 150. The script ends there, so the run does too, with these
    // answers kept.
    const Worksheet w = worksheetFor({"&H10", "", "0", "0", "0", "0", "0", " 1.5E2 ", "2"});
    ASSERT_EQ(w.answers.size(), 9u);
    EXPECT_EQ(w.answers[0].key, "doorWidth");
    EXPECT_EQ(w.answers[0].typed, "&H10");
    // &H10 is hexadecimal, so it reads as 16 while the typed text stays as it was.
    EXPECT_EQ(w.answers[0].value, Single::fromInteger(16));
    EXPECT_EQ(w.answers[1].key, "sunArea.NE");
    EXPECT_EQ(w.answers[1].prompt, "SUN THRU WINDOW FACING N.E.");
    EXPECT_EQ(w.answers[1].typed, "");
    // The blanks around the number are kept in typed and ignored in value.
    EXPECT_EQ(w.answers[7].typed, " 1.5E2 ");
    EXPECT_EQ(w.answers[7].value, Single::fromInteger(150));
    EXPECT_EQ(w.answers[8].key, "shadingChoice.NW");
    // A menu's answer has a key of its own but an empty prompt, so code that looks answers up must
    // go by key.
    EXPECT_EQ(w.answers[8].prompt, "");
    EXPECT_EQ(w.shadingChoice[indexOf(Orientation::NW)], Single::fromInteger(2));
    const std::string text = worksheetText(w);
    EXPECT_NE(text.find("  Door and arch width, feet           &H10            16      300"),
              std::string::npos)
        << text;
    // Enter alone reads as 0 and is shown as (Enter), so that the column does not look as if
    // nothing had been asked.
    EXPECT_NE(text.find("  Window facing N.E.               (Enter)             0"),
              std::string::npos)
        << text;
}

TEST(Worksheet, ARejectedEntryIsNoAnswer) {
    const Worksheet w = worksheetFor({"12x", "1e39", "7"});
    // Both bad lines are met at the door question, which is asked again each time, so 7 is still
    // the door's width and gives 7 * 300 = 2100.
    ASSERT_EQ(w.answers.size(), 1u);
    EXPECT_EQ(w.answers[0].typed, "7");
    EXPECT_EQ(w.estimate.doorGain, Single::fromInteger(2100));
}

TEST(Worksheet, RefusedLinesAreKeptWithTheirEntry) {
    // Two refused at the door, one at the menu of E, one at S, where the lines run out.
    std::vector<std::string> told;
    EntryWatch watch;
    // The lambda holds told by reference, so told must live as long as the watch is in use. Each
    // refused line is passed on as its own message, in the order typed.
    watch.tell = [&](const RefusedLine& refused) { told.push_back(refusedLineText(refused)); };
    const Worksheet w =
        worksheetFor({"3 ft", "1e39", "3", "0", "10", "two", "2", "0", "x"}, &watch);
    ASSERT_EQ(w.refused.size(), 4u);
    EXPECT_EQ(w.refused[0].entry, (EntryId{DoorQuestion, false}));
    EXPECT_EQ(w.refused[0].why, Refusal::NotOneNumber);
    EXPECT_EQ(w.refused[1].why, Refusal::Overflow);
    EXPECT_EQ(w.refused[2].key, "shadingChoice.E");
    // before is the number of answers taken ahead of the refused line: 3, 0 and 10 precede "two".
    // For "x" it equals the number of answers, as no answer follows it.
    EXPECT_EQ(w.refused[2].before, 3u);
    EXPECT_EQ(w.refused[3].before, w.answers.size());
    EXPECT_EQ(told, (std::vector<std::string>{R"(input line 1: "3 ft" is not one number)",
                                              R"(input line 2: "1e39" overflows)",
                                              R"(input line 6: "two" is not one number)",
                                              R"(input line 9: "x" is not one number)"}));
    // The answers are those a run without the refused lines takes.
    EXPECT_EQ(w.estimate.doorGain, worksheetFor({"3", "0", "10", "2", "0"}).estimate.doorGain);
    EXPECT_EQ(w.estimate.sunGain, worksheetFor({"3", "0", "10", "2", "0"}).estimate.sunGain);

    // A refused line stands in the answers array just ahead of the answer that replaced it, with
    // the same key and with refused in place of value. One that no answer followed comes last in
    // the array.
    const std::string json = worksheetJson(w, JsonLayout::OneLine);
    EXPECT_NE(json.find(R"("answers":[{"key":"doorWidth","prompt":"","typed":"3 ft",)"
                        R"("refused":"not one number"},{"key":"doorWidth","prompt":"",)"
                        R"("typed":"1e39","refused":"overflow"},{"key":"doorWidth","prompt":"",)"
                        R"("typed":"3","value":3},)"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find(R"({"key":"shadingChoice.E","prompt":"","typed":"two",)"
                        R"("refused":"not one number"},{"key":"shadingChoice.E","prompt":"",)"
                        R"("typed":"2","value":2},)"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find(R"("typed":"x","refused":"not one number"}],"end":{"status":3,)"),
              std::string::npos)
        << json;

    // The text groups refused lines below the row of their entry instead of keeping typing order,
    // and both door lines follow the single door row.
    const std::string text = worksheetText(w);
    EXPECT_NE(text.find("  Door and arch width, feet              3             3      300"
                        "           900\n"
                        "      refused (not one number): 3 ft\n"
                        "      refused (overflow): 1e39\n"
                        "SUN THROUGH"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("    Shading menu (1-2-3)                 2             2\n"
                        "      refused (not one number): two\n"),
              std::string::npos)
        << text;
    // The entry where the run stopped has no answer and so no row of its own; this heading gives
    // its refused line a place before the closing rule.
    EXPECT_NE(text.find("NOT ANSWERED: Window facing S.\n"
                        "      refused (not one number): x\n-----"),
              std::string::npos)
        << text;

    // The refused count is an added last column, in header and row alike, so the columns before it
    // keep their positions.
    const std::string csv = worksheetCsv(w);
    EXPECT_NE(csv.find(",end.status,end.kind,end.message,end.refused\r\n"), std::string::npos);
    EXPECT_TRUE(csv.ends_with(",3,break,*Break*,4\r\n")) << csv;
}

TEST(Worksheet, WithoutARefusedLineTheOutputsAreAsBefore) {
    const Worksheet w = worksheetFor(Bedroom);
    EXPECT_TRUE(w.refused.empty());
    // With nothing refused the CSV is the plain header and row joined, without the end.refused
    // column; readers of the fixed columns depend on that.
    EXPECT_EQ(worksheetCsv(w), worksheetCsvHeader() + worksheetCsvRow(w));
    EXPECT_EQ(worksheetText(w).find("refused"), std::string::npos);
    EXPECT_EQ(worksheetJson(w).find("refused"), std::string::npos);
}

TEST(Worksheet, StrictEndsTheRunAtTheFirstRefusedLine) {
    bool told = false;
    EntryWatch watch;
    watch.strict = true;
    watch.tell = [&](const RefusedLine&) { told = true; };
    // The fourth line answers the menu of E. and is refused, so the last two lines are never used
    // as answers. Without strict, the 2 after it would have been taken for that menu.
    const Worksheet w = worksheetFor({"3", "0", "10", "2 x", "2", "0"}, &watch);
    EXPECT_FALSE(told);  // the run's end tells it
    EXPECT_EQ(w.end.kind, EndKind::Refused);
    EXPECT_EQ(w.end.status, RefusedEndStatus);
    EXPECT_EQ(w.end.message, R"(input line 4: "2 x" is not one number)");
    ASSERT_EQ(w.answers.size(), 3u);
    // The line that ended the run is still recorded as refused, although tell was not called for
    // it.
    ASSERT_EQ(w.refused.size(), 1u);
    // Computed as far as a break at the same entry.
    EXPECT_EQ(w.estimate.doorGain, Single::fromInteger(900));
    // The sun total is worked out after the last window, which this run does not reach, so it
    // keeps its initial zero; the door's 3 * 300 = 900 was already made.
    EXPECT_EQ(w.estimate.sunTotal, Single{});
    const std::string text = worksheetText(w);
    EXPECT_NE(text.find("End: refused, status 5: input line 4: \"2 x\" is not one number\n"
                        "The worksheet stops where the run did.\n"),
              std::string::npos)
        << text;
    EXPECT_NE(worksheetJson(w, JsonLayout::OneLine)
                  .find(R"("end":{"status":5,"kind":"refused","message":"input line 4: \"2 x\")"
                        R"( is not one number"}})"),
              std::string::npos);
}

TEST(Worksheet, AMenuAnswerThatSelectsNoRow) {
    // The 4 answers the N.E. menu, which has three rows, and the nine zeros pass the other seven
    // windows and both kinds of glass. Then 20 is the north wall and 1.5 its menu answer, which
    // lies between the two rows and is not rounded to either.
    const Worksheet w =
        worksheetFor({"0", "10", "4", "0", "0", "0", "0", "0", "0", "0", "0", "0", "20", "1.5"});
    // A choice that selects nothing is accepted, not asked again: the choice is kept as read, the
    // factor stays zero and so does the gain.
    EXPECT_EQ(w.estimate.sunFactor[indexOf(Orientation::NE)], Single{});
    EXPECT_EQ(w.shadingChoice[indexOf(Orientation::NE)], Single::fromInteger(4));
    const std::string text = worksheetText(w);
    EXPECT_NE(text.find("  Window facing N.E.                    10            10     none"
                        "             0\n"
                        "    Shading menu: selects none           4             4\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("  Outside, north exposure               20            20     none"
                        "             0\n"
                        "    Construction: selects none         1.5           1.5\n"),
              std::string::npos)
        << text;
}

// The menus that select no row are those whose rows show no factor, for runs that end
// anywhere; a worksheet made without its rows has the same values.
TEST(Worksheet, TheMenusThatSelectNoRowAreTheRowsWithoutAFactor) {
    // The lists differ in where they stop and in what they give the menus: 0, 2.5, 4, 9 and -1
    // select no row. In the last one 1e38 times the factor overflows at the first window, so the
    // answers after it go unused.
    const std::vector<std::vector<std::string>> runs{
        Bedroom,
        {"0", "10", "4", "0", "0", "0", "0", "0", "0", "0", "0", "0", "20", "1.5"},
        {"0", "10", "0", "5", "2.5", "0", "0", "0", "0", "0", "0", "0", "0", "0", "4", "-1", "3"},
        {"0", "10"},       // a break at the menu
        {"0", "10", "9"},  // a break after it
        {"0", "1e38", "1", "1e38", "1"},
    };
    for (const std::vector<std::string>& answers : runs) {
        const Worksheet w = worksheetFor(answers);
        std::vector<std::size_t> shownNone;
        for (const WorksheetRow& row : w.rows) {
            if (row.kind != RowKind::Answer || row.factorShown != FactorShown::None) continue;
            // A row carries its question's key, not its index, so the index is looked up. Rows
            // come in question order, which keeps shownNone ascending, as the comparison below
            // requires.
            for (std::size_t q = 0; q < QuestionCount; ++q)
                if (Questions[q].key == row.key) shownNone.push_back(q);
        }
        EXPECT_EQ(menusSelectingNone(w), shownNone) << answers.size() << " answers";
        // The same estimate, answers, refused lines and end are given again, this time without
        // building rows. That shows that neither the values nor menusSelectingNone depend on rows
        // being there.
        const Worksheet left =
            makeWorksheet(RunRecord{w.estimate, w.answers, w.refused, w.end}, WorksheetRows::Left);
        EXPECT_TRUE(left.rows.empty());
        EXPECT_EQ(worksheetValues(left), worksheetValues(w));
        EXPECT_EQ(menusSelectingNone(left), shownNone);
    }
    EXPECT_EQ(menusSelectingNone(worksheetFor(runs[1])),
              (std::vector<std::size_t>{FirstSunQuestion, FirstWallQuestion}));
    // Here N.E. gets 0 and E. gets 2.5. The nine zeros then pass the other windows, the glass and
    // the north wall, the next wall gets -1, and the run breaks at the inside wall's menu. That
    // last menu was never answered, so it is not among those that select none.
    EXPECT_EQ(
        menusSelectingNone(worksheetFor(runs[2])),
        (std::vector<std::size_t>{FirstSunQuestion, FirstSunQuestion + 1, FirstWallQuestion + 1}));
}

TEST(Worksheet, ABreakKeepsWhatWasComputed) {
    // The script ends at the menu of E: the input's end is a break there.
    const Worksheet w = worksheetFor({"1", "10", "2", "2"});
    EXPECT_EQ(w.end.kind, EndKind::Break);
    EXPECT_EQ(w.end.status, ErrorEndStatus);
    EXPECT_EQ(w.end.message, "*Break*");
    // Results the run did not reach hold zero, so a zero alone does not tell that they were
    // computed; w.end does.
    EXPECT_EQ(w.tonnage, Single{});
    EXPECT_EQ(w.kilowatts, Single{});
    const std::string text = worksheetText(w);
    // The area of E. was accepted before its menu broke off, so its row appears with neither
    // factor nor gain, and the closing rule follows directly.
    EXPECT_NE(text.find("  Window facing E.                       2             2\n"
                        "-------"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("Sun total"), std::string::npos) << text;
    EXPECT_NE(text.find("End: break, status 3: *Break*\n"), std::string::npos) << text;
    // The first 57 characters end inside the key after E, which pins the order of the members
    // without fixing what comes later.
    EXPECT_EQ(worksheetJson(w, JsonLayout::OneLine).substr(0, 57),
              R"({"doorWidth":1,"doorGain":300,"sunArea":{"NE":10,"E":2,"S)");
    const std::string json = worksheetJson(w, JsonLayout::OneLine);
    EXPECT_NE(json.find(R"("end":{"status":3,"kind":"break","message":"*Break*"}})"),
              std::string::npos);
}

TEST(Worksheet, AnOverflowEndsTheWorksheetAtItsStep) {
    // The area 1e37 can be read, but times the factor 60 it is 6e38, more than a Single holds.
    const Worksheet w = worksheetFor({"1", "1e37", "1"});
    EXPECT_EQ(w.end.kind, EndKind::Error);
    EXPECT_EQ(w.end.message, "Overflow at address 0015:0002");
    // The step is the first half of the message's address, which is hexadecimal: 0015 is 1 * 16 +
    // 5 = 21.
    EXPECT_EQ(w.end.errorStep, 21);
    const std::string text = worksheetText(w);
    // The row breaks off after the factor, since the product that failed has no value to show. The
    // area appears as typed, 1e37, and as the screen prints it, 1E+37; the JSON below has 1e+37.
    EXPECT_NE(text.find("  Window facing N.E.                  1e37         1E+37       60\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("End: error, status 3: Overflow at address 0015:0002\n"),
              std::string::npos);
    const std::string json = worksheetJson(w);
    EXPECT_NE(json.find("    \"NE\": 1e+37,\n"), std::string::npos) << json;
    EXPECT_NE(json.find("  \"end\": {\n    \"status\": 3,\n    \"kind\": \"error\",\n"
                        "    \"message\": \"Overflow at address 0015:0002\"\n  }\n}\n"),
              std::string::npos)
        << json;
}

TEST(Worksheet, CsvHeaderAndRowLineUp) {
    const Worksheet w = worksheetFor(Bedroom);
    const std::string header = worksheetCsvHeader();
    const std::string row = worksheetCsvRow(w);
    EXPECT_EQ(header.substr(0, 40), "doorWidth,doorGain,sunArea.NE,sunArea.E,");
    EXPECT_NE(header.find(",wallGain.Inside,"), std::string::npos);
    const std::string tail =
        ",totalBtuPerHour,tonnage,kilowatts,end.status,end.kind,end.message\r\n";
    EXPECT_EQ(header.substr(header.size() - tail.size()), tail);
    // A run that ended normally has an empty message, so the row closes with a comma and the line
    // end; the field is still there.
    EXPECT_EQ(row.substr(row.size() - 36), "11156.5,0.9297084,3.271701,0,done,\r\n");
    // Counting commas compares the number of columns only because no field of this row holds a
    // comma within quotes.
    EXPECT_EQ(std::count(header.begin(), header.end(), ','),
              std::count(row.begin(), row.end(), ','));
}

TEST(Worksheet, CsvFieldsQuotedWhereNeeded) {
    EXPECT_EQ(csvField("Overflow at address 0015:0002"), "Overflow at address 0015:0002");
    EXPECT_EQ(csvField("a,b"), "\"a,b\"");
    EXPECT_EQ(csvField("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(csvField("two\r\nlines"), "\"two\r\nlines\"");
    EXPECT_EQ(csvField(""), "");
}

TEST(Worksheet, ALongAnswerIsShownBelowItsRow) {
    // The answer is too long for its column, so the row says (below) and the full text follows on
    // a line of its own. The tiny excess is lost in reading: the value is 1 and the gain 300.
    const Worksheet w = worksheetFor({"1.000000000000000000000000000001"});
    EXPECT_NE(
        worksheetText(w).find("  Door and arch width, feet        (below)             1      300"
                              "           300\n"
                              "      typed: 1.000000000000000000000000000001\n"),
        std::string::npos)
        << worksheetText(w);
}

}  // namespace
}  // namespace brisalven

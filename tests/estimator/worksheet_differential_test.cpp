// The worksheet against the run it describes, over many random answer scripts: every JSON field
// is the field the model computed, in its printed digits; the gains add up, in Single and from
// left to right, to each section total and to the total; recording the run changes nothing on
// its screen. And an overflow at each step of the model, with the place it reports.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "console/screen_console.h"
#include "estimator/worksheet.h"
#include "number/format_number.h"
#include "number/parse_number.h"
#include "support/scripted_host.h"

namespace brisalven {
namespace {

// ---- A small JSON reader of our own, so that the document is read back by other code ----

struct JsonDocument {
    std::map<std::string, std::string> numbers;  // dotted key -> the number's text
    std::map<std::string, std::string> strings;  // dotted key -> the string, unescaped
    // The keys whose value is null; checkRun expects just end.message here after a finished run.
    std::vector<std::string> nulls;
    std::vector<std::map<std::string, std::string>> answers;  // each answer's fields as text
};

// A recursive reader with one position, at_, which the helpers only move forward. It covers what a
// worksheet document needs: objects, arrays of objects, strings, numbers and null. Leaves are
// stored in document_ under dotted keys. An instance reads one document, since neither the
// position nor the result is reset. The ASSERT macros work only in functions that return void, so
// value and expect return nothing.
class JsonReader {
  public:
    // Only a view is kept, so the text must outlive the reader. A temporary string passed here
    // lives to the end of the full expression, which is long enough for JsonReader(...).read().
    explicit JsonReader(std::string_view text) : text_(text) {}

    JsonDocument read() {
        value("");
        skipBlanks();
        EXPECT_EQ(at_, text_.size()) << "text after the document";
        return document_;
    }

  private:
    void skipBlanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n')) ++at_;
    }
    // A failed ASSERT leaves only this function; the caller goes on, with the failure already
    // recorded.
    void expect(char c) {
        skipBlanks();
        ASSERT_LT(at_, text_.size());
        ASSERT_EQ(text_[at_], c) << "at " << at_;
        ++at_;
    }
    // Moves past c only if it is there, so the same call detects an empty object or array and
    // steps over the comma between elements.
    bool next(char c) {
        skipBlanks();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    std::string string() {
        expect('"');
        std::string s;
        while (at_ < text_.size() && text_[at_] != '"') {
            char c = text_[at_++];
            if (c == '\\') {
                // The character after a backslash is taken as it is, so an escaped quote joins the
                // string and does not end it.
                c = text_[at_++];
                if (c == 'u') {
                    s += static_cast<char>(
                        std::stoi(std::string(text_.substr(at_, 4)), nullptr, 16));
                    at_ += 4;
                    continue;
                }
            }
            s += c;
        }
        expect('"');
        return s;
    }
    void value(const std::string& key) {
        skipBlanks();
        const char c = text_[at_];
        if (c == '{') {
            ++at_;
            if (next('}')) return;
            do {
                const std::string name = string();
                expect(':');
                // Nested names are joined with dots, so NE inside sunArea becomes sunArea.NE. The
                // root has an empty key and adds no dot.
                value(key.empty() ? name : key + "." + name);
            } while (next(','));
            expect('}');
        } else if (c == '[') {
            ++at_;
            if (next(']')) return;
            do {
                // Each array element is read into an empty document of its own and then folded
                // into one map. Otherwise the second answer's "typed" would overwrite the first's.
                // The outer document is put aside for that time and restored before the answer is
                // added to it.
                JsonDocument outer = std::move(document_);
                document_ = {};
                value("");
                std::map<std::string, std::string> answer = document_.strings;
                for (const auto& [k, v] : document_.numbers) answer[k] = v;
                document_ = std::move(outer);
                document_.answers.push_back(answer);
            } while (next(','));
            expect(']');
        } else if (c == '"') {
            document_.strings[key] = string();
        } else if (text_.substr(at_, 4) == "null") {
            at_ += 4;
            document_.nulls.push_back(key);
        } else {
            const std::size_t start = at_;
            // The number stays as text, so that later comparisons are about the printed digits and
            // not about a converted value.
            while (at_ < text_.size() &&
                   std::string_view("+-.0123456789e").find(text_[at_]) != std::string_view::npos)
                ++at_;
            // An empty match means a character that begins no known value; without this check it
            // would be stored as an empty number.
            ASSERT_GT(at_, start) << "no value at " << start;
            document_.numbers[key] = std::string(text_.substr(start, at_ - start));
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
    JsonDocument document_;
};

// ---- The model's fields by key, written out here once more ----

struct ModelField {
    std::string key;
    std::function<Single(const LoadEstimate&)> get;
};

// Pairs each key with a getter for the field it must show. Array names are matched by position, so
// sunArea.NE reads sunArea[0] and a change in the order of the model's arrays has to be made here
// too.
std::vector<ModelField> modelFields() {
    std::vector<ModelField> f;
    auto add = [&](std::string key, auto member) {
        // The member pointer is captured by value, because the getter lives on in the returned
        // list after this parameter is gone.
        f.push_back({key, [member](const LoadEstimate& e) { return e.*member; }});
    };
    auto each = [&](std::string key, auto member, std::vector<std::string> names) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            f.push_back({key + "." + names[i],
                         [member, i](const LoadEstimate& e) { return (e.*member)[i]; }});
        }
    };
    const std::vector<std::string> facings{"NE", "E", "SE", "S", "SW", "W", "NW", "N"};
    // N is left out: its area is its gain, so it has no factor to show.
    const std::vector<std::string> shaded(facings.begin(), facings.end() - 1);
    const std::vector<std::string> walls{"NorthOutside", "OtherOutside", "Inside"};
    const std::vector<std::string> ceilings{"UninsulatedNoSpace", "InsulatedNoSpace",
                                            "UninsulatedAttic", "InsulatedAttic", "OccupiedAbove"};
    add("doorWidth", &LoadEstimate::doorWidth);
    add("doorGain", &LoadEstimate::doorGain);
    each("sunArea", &LoadEstimate::sunArea, facings);
    each("sunFactor", &LoadEstimate::sunFactor, shaded);
    each("sunGain", &LoadEstimate::sunGain, facings);
    add("sunTotal", &LoadEstimate::sunTotal);
    add("singleGlassArea", &LoadEstimate::singleGlassArea);
    add("doubleGlassArea", &LoadEstimate::doubleGlassArea);
    add("singleGlassGain", &LoadEstimate::singleGlassGain);
    add("doubleGlassGain", &LoadEstimate::doubleGlassGain);
    add("conductionTotal", &LoadEstimate::conductionTotal);
    each("wallLength", &LoadEstimate::wallLength, walls);
    each("wallFactor", &LoadEstimate::wallFactor, walls);
    each("wallGain", &LoadEstimate::wallGain, walls);
    add("wallTotal", &LoadEstimate::wallTotal);
    each("ceilingArea", &LoadEstimate::ceilingArea, ceilings);
    each("ceilingGain", &LoadEstimate::ceilingGain, ceilings);
    add("ceilingTotal", &LoadEstimate::ceilingTotal);
    add("floorArea", &LoadEstimate::floorArea);
    add("floorGain", &LoadEstimate::floorGain);
    add("structureTotal", &LoadEstimate::structureTotal);
    add("persons", &LoadEstimate::persons);
    add("peopleGain", &LoadEstimate::peopleGain);
    add("watts", &LoadEstimate::watts);
    add("electricalGain", &LoadEstimate::electricalGain);
    add("totalBtuPerHour", &LoadEstimate::totalBtuPerHour);
    return f;
}

// ---- Runs ----

// A script's keys: its lines, each ended by Enter, then a break where `breakAt` says (before
// the line of that index), or the end of the input.
struct Script {
    std::vector<std::string> lines;
    // Empty when no break is typed; it then equals no index in typeScript.
    std::optional<std::size_t> breakAt;
};

void typeScript(testing::ScriptedHost& host, const Script& script) {
    host.typeAhead();
    for (std::size_t i = 0; i < script.lines.size(); ++i) {
        // The break goes in before the line of that index, so that line's question is the one
        // interrupted and the lines before it are still answered.
        if (script.breakAt == i) host.press(characterKey(BreakCode));
        host.type(script.lines[i]).press(EnterCode);
    }
}

// Together these hold what the user saw: the rows that left the screen and the screen at the end.
struct Shown {
    std::vector<ScreenRow> scrolledOff;
    Screen last;
};

struct RecordedRun {
    Worksheet worksheet;
    Shown shown;
};

// All keys are typed before the run starts, so nothing depends on timing. The host and the console
// share one PendingBreak, which is declared first and so outlives both.
RecordedRun recordedRun(const Script& script) {
    PendingBreak pendingBreak;
    testing::ScriptedHost host(pendingBreak);
    typeScript(host, script);
    ScreenConsole console(host, pendingBreak);
    RecordedRun run{runWithWorksheet(console), {}};
    // The end screen is an optional value, so it is read only after the run has finished.
    run.shown = {host.scrolledOffRows(), *host.endScreen()};
    return run;
}

struct PlainRun {
    LoadEstimate estimate;
    int status = -1;
    Shown shown;
};

// The same set-up and keys as recordedRun, but without a worksheet. checkRun uses its estimate,
// status and screen as the reference for the recorded run.
PlainRun plainRun(const Script& script) {
    PendingBreak pendingBreak;
    testing::ScriptedHost host(pendingBreak);
    typeScript(host, script);
    ScreenConsole console(host, pendingBreak);
    PlainRun run;
    run.status = runEstimate(console, run.estimate);
    run.shown = {host.scrolledOffRows(), *host.endScreen()};
    return run;
}

bool sameScreen(const Screen& a, const Screen& b) {
    return a.cells == b.cells && a.cursor == b.cursor;
}

bool sameRows(const std::vector<ScreenRow>& a, const std::vector<ScreenRow>& b) {
    return a == b;
}

// The order matters because Single rounds after each addition: 1E30 - 1E30 + 1 gives 1 from the
// left, but 0 if the last two terms are added first. The list must not be empty, since the sum
// starts from its first term.
Single sumLeftToRight(std::initializer_list<Single> terms) {
    auto term = terms.begin();
    Single sum = *term++;
    for (; term != terms.end(); ++term) sum = add(sum, *term);
    return sum;
}

// Factors typed from the tables of the questionnaire's paper form, by facing and choice 1 to 3.
constexpr int HandShading[7][3] = {{60, 25, 20},  {80, 40, 25},  {75, 30, 20}, {75, 35, 20},
                                   {110, 45, 30}, {150, 65, 45}, {120, 50, 35}};
// The rows are north, other and inside walls; the columns are light and heavy construction. Inside
// walls take 30 either way.
constexpr int HandWall[3][2] = {{30, 20}, {60, 30}, {30, 30}};

// Everything a worksheet must agree with; returns the end kind for the tally.
EndKind checkRun(const Script& script) {
    // Attaches the script to each failure below. The brackets around the lines make empty answers
    // and blanks visible, so a random script can be typed again.
    SCOPED_TRACE([&] {
        std::string lines;
        for (const auto& line : script.lines) lines += "[" + line + "]";
        return lines + (script.breakAt ? " break at " + std::to_string(*script.breakAt) : "");
    }());
    // Two separate runs of the same script, so that any effect of recording shows as a difference
    // between them.
    const RecordedRun recorded = recordedRun(script);
    const PlainRun plain = plainRun(script);
    const Worksheet& w = recorded.worksheet;
    const LoadEstimate& e = plain.estimate;

    // Recording changes nothing the user sees, and nothing of the run.
    EXPECT_TRUE(sameRows(recorded.shown.scrolledOff, plain.shown.scrolledOff));
    EXPECT_TRUE(sameScreen(recorded.shown.last, plain.shown.last));
    EXPECT_EQ(w.end.status, plain.status);

    const JsonDocument json = JsonReader(worksheetJson(w)).read();
    const JsonDocument oneLine = JsonReader(worksheetJson(w, JsonLayout::OneLine)).read();
    // The two layouts may differ in blanks and line breaks but must carry the same numbers.
    EXPECT_EQ(json.numbers, oneLine.numbers);
    for (const ModelField& field : modelFields()) {
        // A missing key is reported and passed over, because at() would throw and hide the fields
        // after it.
        if (!json.numbers.count(field.key)) {
            ADD_FAILURE() << "no " << field.key;
            continue;
        }
        EXPECT_EQ(json.numbers.at(field.key), machineNumber(field.get(e))) << field.key;
        // The line above checks the JSON against the plain run; this one checks the worksheet's
        // own estimate, so a failure shows which of them went wrong.
        EXPECT_EQ(field.get(w.estimate), field.get(e)) << field.key;
    }

    // Each menu's own answer; the model's one field holds the latest.
    Single latestShading, latestConstruction;
    // The answers come in the order they were given, so each later choice replaces the earlier
    // one. With no menu shown, both stay zero like the model's fields.
    for (const auto& answer : json.answers) {
        const std::string& key = answer.at("key");
        if (key.starts_with("shadingChoice."))
            latestShading = parseNumber(answer.at("typed")).value;
        if (key.starts_with("constructionChoice."))
            latestConstruction = parseNumber(answer.at("typed")).value;
        // Both kinds of menu keep each answer under its own key, although the model has one field
        // for each kind.
        if (key.find("Choice.") != std::string::npos) {
            EXPECT_EQ(json.numbers.at(key), answer.at("value")) << key;
        }
    }
    EXPECT_EQ(latestShading, e.shadingChoice);
    EXPECT_EQ(latestConstruction, e.constructionChoice);

    // The answers as typed, and as read by the program's reader.
    EXPECT_LE(json.answers.size(), script.lines.size());
    // Answers and script lines pair up by index, menu choices included. An overflow or a break
    // leaves the lines after it without an answer, hence the upper limit above.
    for (std::size_t i = 0; i < json.answers.size(); ++i) {
        // The typed text must come back unchanged, so " 12 " keeps its blanks while its value is
        // 12.
        EXPECT_EQ(json.answers[i].at("typed"), script.lines[i]);
        EXPECT_EQ(json.answers[i].at("value"), machineNumber(parseNumber(script.lines[i]).value));
    }

    const EndKind kind = w.end.kind;
    EXPECT_EQ(json.strings.at("end.kind"), endKindName(kind));
    EXPECT_EQ(json.numbers.at("end.status"), std::to_string(plain.status));
    if (kind == EndKind::Done) {
        EXPECT_EQ(plain.status, 0);
        // A finished run has used up its whole script; a line too many here would mean that
        // randomScript expected a menu that was not shown.
        EXPECT_EQ(json.answers.size(), script.lines.size());
        EXPECT_EQ(json.nulls, std::vector<std::string>{"end.message"});
        // The tonnage as the result line printed it, and the kilowatts as one division.
        EXPECT_EQ(json.numbers.at("tonnage"),
                  machineNumber(divide(e.totalBtuPerHour, Single::fromInteger(12000))));
        EXPECT_EQ(json.numbers.at("kilowatts"),
                  machineNumber(divide(e.totalBtuPerHour, Single::fromInteger(3410))));

        // The gains add up in Single, left to right.
        const auto& g = e.sunGain;
        // Exact equality is meant: a different order of additions in the model may round
        // differently and fail here.
        EXPECT_EQ(e.sunTotal, sumLeftToRight({g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7]}));
        EXPECT_EQ(e.conductionTotal, add(e.singleGlassGain, e.doubleGlassGain));
        EXPECT_EQ(e.wallTotal, sumLeftToRight({e.wallGain[0], e.wallGain[1], e.wallGain[2]}));
        const auto& c = e.ceilingGain;
        EXPECT_EQ(e.ceilingTotal, sumLeftToRight({c[0], c[1], c[2], c[3], c[4]}));
        EXPECT_EQ(e.structureTotal, sumLeftToRight({e.doorGain, e.sunTotal, e.conductionTotal,
                                                    e.wallTotal, e.ceilingTotal, e.floorGain}));
        EXPECT_EQ(e.totalBtuPerHour,
                  sumLeftToRight({e.structureTotal, e.peopleGain, e.electricalGain}));

        // Each gain from its answer and the factor worked out by hand.
        for (std::size_t o = 0; o < 7; ++o) {
            const Single choice = w.shadingChoice[o];
            int factor = 0;
            for (int column = 1; column <= 3; ++column) {
                // The factor stays 0 unless the area is non-zero and the choice is exactly 1, 2 or
                // 3. NE with area 10 and choice 2 takes HandShading[0][1] = 25, a gain of 250;
                // choice 1.5 matches no column.
                if (!isZero(e.sunArea[o]) && choice == Single::fromInteger(column))
                    factor = HandShading[o][column - 1];
            }
            EXPECT_EQ(e.sunFactor[o], Single::fromInteger(factor)) << o;
            EXPECT_EQ(e.sunGain[o], multiply(e.sunArea[o], Single::fromInteger(factor))) << o;
        }
        for (std::size_t k = 0; k < 3; ++k) {
            const Single choice = w.constructionChoice[k];
            int factor = 0;
            for (int column = 1; column <= 2; ++column) {
                if (!isZero(e.wallLength[k]) && choice == Single::fromInteger(column))
                    factor = HandWall[k][column - 1];
            }
            EXPECT_EQ(e.wallGain[k], multiply(e.wallLength[k], Single::fromInteger(factor))) << k;
        }
        EXPECT_EQ(e.doorGain, multiply(e.doorWidth, Single::fromInteger(300)));
        EXPECT_EQ(e.floorGain, multiply(e.floorArea, Single::fromInteger(3)));
    } else {
        // A break and an overflow share this status, and neither reaches the results, so both are
        // shown as 0.
        EXPECT_EQ(plain.status, ErrorEndStatus);
        EXPECT_EQ(json.numbers.at("tonnage"), "0");
        EXPECT_EQ(json.numbers.at("kilowatts"), "0");
        // The message is the last line the screen shows.
        std::string lastRow;
        // Goes up from the bottom row to the first one with text. Blanks and zero codes are
        // trimmed from each row, so an untouched row comes out empty and the search continues.
        for (int row = ScreenRows - 1; row >= 0 && lastRow.empty(); --row) {
            for (int column = 0; column < 80; ++column)
                lastRow += static_cast<char>(recorded.shown.last.cells[row][column].code);
            while (!lastRow.empty() && (lastRow.back() == ' ' || lastRow.back() == 0))
                lastRow.pop_back();
        }
        EXPECT_EQ(json.strings.at("end.message"), lastRow);
    }

    // The worksheet's text and CSV carry the same numbers.
    const std::string text = worksheetText(w);
    for (const WorksheetRow& row : w.rows) {
        if (row.value) {
            std::string printed = formatNumber(*row.value);
            // formatNumber puts a blank where a minus sign would stand; it is dropped so that the
            // search does not depend on the spacing of the worksheet's columns.
            if (printed[0] == ' ') printed.erase(0, 1);
            EXPECT_NE(text.find(printed), std::string::npos) << row.key;
        }
    }
    const std::string csv = worksheetCsvRow(w);
    const std::string header = worksheetCsvHeader();
    // Header and row are walked in step, one position in each, so a column out of place shows as a
    // wrong value under its key.
    std::size_t headerAt = 0, rowAt = 0;
    for (;;) {
        const std::size_t headerEnd = header.find(',', headerAt);
        const std::size_t rowEnd = csv.find(',', rowAt);
        const std::string key = header.substr(headerAt, headerEnd - headerAt);
        // Ends the loop. Up to this column the cells are plain numbers, so splitting at commas
        // needs no care for quotes.
        if (key == "end.status") break;
        EXPECT_EQ(csv.substr(rowAt, rowEnd - rowAt), json.numbers.at(key)) << key;
        headerAt = headerEnd + 1;
        rowAt = rowEnd + 1;
    }
    return kind;
}

// ---- Random scripts ----

std::string randomAnswer(std::mt19937& rng) {
    // Different spellings the reader may meet: nothing at all, fractions without a zero, E and D
    // exponents, hexadecimal, octal, and blanks around or inside a number.
    static const std::vector<std::string> forms{
        "",     "0",    "3",    "10",   "-4", ".5",  "2.25",  "-.75", "1.5E2", "12.5",
        "1e-3", "&H10", "&O17", " 12 ", "+4", "7D1", "1 000", "0.1",  "1E-38", "123456789"};
    // Large enough that a product or a sum may overflow, at whichever step they are given.
    static const std::vector<std::string> huge{"1E37", "9E37", "1.7E38", "-1E38", "5E36", "3E35"};
    std::uniform_int_distribution<int> pick(0, 99);
    auto any = [&rng](const std::vector<std::string>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
    };
    // Of 100 draws, 45 are whole numbers from 0 to 500, 7 are negative, 45 come from forms and 3
    // from huge. Over 22 questions about half the scripts get at least one huge value, and the
    // rest can run to the end.
    const int p = pick(rng);
    if (p < 45) return std::to_string(std::uniform_int_distribution<int>(0, 500)(rng));
    if (p < 52) return std::to_string(std::uniform_int_distribution<int>(-60, -1)(rng));
    if (p < 97) return any(forms);
    return any(huge);
}

std::string randomChoice(std::mt19937& rng, int offered) {
    static const std::vector<std::string> others{"0", "4", "1.5", "-1", "", "2.0000001", "&H1"};
    std::uniform_int_distribution<int> pick(0, 9);
    const int p = pick(rng);
    // Seven draws in ten pick an offered choice: with three offered, 0 to 6 give 1, 2, 3, 1, 2, 3,
    // 1. The other three take an entry from the list above.
    if (p < 7) return std::to_string(1 + p % offered);
    return others[std::uniform_int_distribution<std::size_t>(0, others.size() - 1)(rng)];
}

Script randomScript(std::mt19937& rng) {
    Script script;
    for (std::size_t q = 0; q < QuestionCount; ++q) {
        const std::string answer = randomAnswer(rng);
        script.lines.push_back(answer);
        // These ranges repeat the order of the questionnaire: 1 to 7 are the windows NE to NW, 8
        // is N without a menu, and 11 to 13 are the walls.
        const bool shaded = q >= 1 && q <= 7;
        const bool wall = q >= 11 && q <= 13;
        // The answer is judged by parseNumber and not by its text, since "" and "0" both mean
        // zero. A wrong guess would shift the remaining lines by one question.
        if ((shaded || wall) && !isZero(parseNumber(answer).value))
            script.lines.push_back(randomChoice(rng, shaded ? 3 : 2));
    }
    std::uniform_int_distribution<int> pick(0, 9);
    const int p = pick(rng);
    // Made before the script is cut, from its full length. The largest result is the last index,
    // so a cut removes at least one line and a break comes before an existing one.
    std::uniform_int_distribution<std::size_t> at(0, script.lines.size() - 1);
    if (p == 0) script.lines.resize(at(rng));  // the input ends: a break
    if (p == 1) script.breakAt = at(rng);      // Ctrl+C typed at an entry
    return script;
}

TEST(WorksheetDifferential, RandomScripts) {
    // A fixed seed repeats the same scripts with the same standard library, so a failure can be
    // reproduced.
    std::mt19937 rng(20261226);
    std::map<EndKind, int> kinds;
    for (int run = 0; run < 3000; ++run) {
        ++kinds[checkRun(randomScript(rng))];
        // Stops at the first script that fails, so the report is about one script and not
        // thousands.
        if (HasFailure()) break;
    }
    // Every end comes up often enough to matter.
    EXPECT_GT(kinds[EndKind::Done], 300);
    EXPECT_GT(kinds[EndKind::Break], 300);
    EXPECT_GT(kinds[EndKind::Error], 300);
}

// ---- An overflow at every step of the model ----

// 22 answers, each "" unless given, with a menu answer after each given window or wall.
std::vector<std::string> answersWith(std::map<std::size_t, std::vector<std::string>> given) {
    std::vector<std::string> lines;
    for (std::size_t q = 0; q < QuestionCount; ++q) {
        // The given lines replace the question's one line, so a window or wall needs its menu
        // answer in the same entry. The map is taken by value because operator[] needs one that is
        // not const.
        if (given.count(q)) {
            lines.insert(lines.end(), given[q].begin(), given[q].end());
        } else {
            lines.push_back("");
        }
    }
    return lines;
}

TEST(WorksheetDifferential, AnOverflowAtEachStep) {
    struct Case {
        std::map<std::size_t, std::vector<std::string>> given;
        // The step and the operation, both in hexadecimal: 0023:0003 is step 35, operation 3, the
        // first addition of the sun gains.
        const char* message;
    };
    // Single products pass the limit of about 1.7E38 at once: 1E37 * 300 = 3E39. For the sums each
    // product must stay below it: 2E36 * 60 = 1.2E38 and 1E36 * 80 = 8E37 are both fine, but their
    // sum, 2E38, is not.
    const Case cases[] = {
        {{{0, {"1E37"}}}, "Overflow at address 0011:0001"},
        {{{1, {"1E37", "1"}}}, "Overflow at address 0015:0002"},
        {{{2, {"1E37", "1"}}}, "Overflow at address 0017:0002"},
        {{{3, {"1E37", "2"}}}, "Overflow at address 0019:0002"},
        {{{4, {"1E37", "3"}}}, "Overflow at address 001B:0002"},
        {{{5, {"1E37", "1"}}}, "Overflow at address 001D:0002"},
        {{{6, {"1E37", "1"}}}, "Overflow at address 001F:0002"},
        {{{7, {"1E37", "1"}}}, "Overflow at address 0021:0002"},
        {{{1, {"2E36", "1"}}, {2, {"1E36", "1"}}}, "Overflow at address 0023:0003"},
        {{{1, {"2E36", "1"}}, {8, {"1E38"}}}, "Overflow at address 0023:0009"},
        {{{9, {"1.7E37"}}}, "Overflow at address 0028:000A"},
        {{{10, {"1E38"}}}, "Overflow at address 0028:000B"},
        {{{9, {"1E37"}}, {10, {"1E37"}}}, "Overflow at address 0028:000C"},
        {{{11, {"1E37", "1"}}}, "Overflow at address 002C:000D"},
        {{{12, {"1E37", "2"}}}, "Overflow at address 002E:000D"},
        {{{13, {"1E37", "2"}}}, "Overflow at address 0030:000D"},
        {{{11, {"5E36", "1"}}, {12, {"1E36", "1"}}}, "Overflow at address 0030:000E"},
        {{{11, {"3E36", "1"}}, {13, {"3E36", "1"}}}, "Overflow at address 0030:000F"},
        {{{14, {"1E37"}}}, "Overflow at address 003B:0010"},
        {{{15, {"1E38"}}}, "Overflow at address 003B:0011"},
        {{{16, {"2E37"}}}, "Overflow at address 003B:0012"},
        {{{17, {"1E38"}}}, "Overflow at address 003B:0013"},
        {{{18, {"1E38"}}}, "Overflow at address 003B:0014"},
        {{{14, {"5E36"}}, {15, {"2E37"}}}, "Overflow at address 003B:0015"},
        {{{14, {"5E36"}}, {18, {"3E37"}}}, "Overflow at address 003B:0018"},
        {{{19, {"1E38"}}}, "Overflow at address 003F:0019"},
        {{{0, {"5E35"}}, {8, {"1.5E38"}}}, "Overflow at address 003F:001A"},
        {{{0, {"5E35"}}, {19, {"5E37"}}}, "Overflow at address 003F:001E"},
        {{{20, {"1E36"}}}, "Overflow at address 0043:001F"},
        {{{21, {"1E38"}}}, "Overflow at address 0047:0020"},
        {{{19, {"5E37"}}, {20, {"1E35"}}}, "Overflow at address 0047:0021"},
        {{{19, {"5E37"}}, {21, {"1E37"}}}, "Overflow at address 0047:0022"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const Script script{answersWith(c.given), std::nullopt};
        // Runs all the agreement checks on this script too, before the message and the rows are
        // looked at.
        EXPECT_EQ(checkRun(script), EndKind::Error);
        const Worksheet w = recordedRun(script).worksheet;
        EXPECT_EQ(w.end.message, c.message);
        // Nothing the failing step computed is shown: no gain of its rows, no sum.
        for (const WorksheetRow& row : w.rows) {
            // Sums and questions that were never answered are passed over; only rows with an
            // answer are tied to a question by their key.
            if (row.kind != RowKind::Answer || !row.answer) continue;
            const std::string_view key = row.key;
            for (const Question& q : Questions) {
                // Steps grow as the program runs, so a question at the failing step or after it
                // has no finished gain, while an earlier one may keep its value.
                if (q.key == key && q.step >= w.end.errorStep) {
                    EXPECT_FALSE(row.value) << key;
                }
            }
        }
    }
}

}  // namespace
}  // namespace brisalven

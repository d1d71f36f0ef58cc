// A run's record written as text and read back: the worksheet the reader makes renders byte for
// byte what the run's own does, in every format, for runs that end every way.
#include "estimator/run_record_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen_console.h"
#include "estimator/worksheet.h"
#include "support/scripted_host.h"

namespace brisalven {
namespace {

// The lines typed ahead, each ended by Enter; the end of the script is a break.
RunRecord recordFor(const std::vector<std::string>& lines, const EntryWatch* watch = nullptr) {
    PendingBreak pendingBreak;
    testing::ScriptedHost host(pendingBreak);
    host.typeAhead();
    for (const std::string& line : lines) host.type(line).press(EnterCode);
    ScreenConsole console(host, pendingBreak);
    return runWithRecord(console, watch);
}

std::string everyByte() {
    std::string bytes;
    for (int code = 0; code < 256; ++code) bytes += static_cast<char>(code);
    return bytes;
}

// Written, read back and written again the same; its worksheet read back renders as the
// record's own in the three formats.
void expectTheSameWorksheet(const RunRecord& record, const std::string& name) {
    SCOPED_TRACE(name);
    const std::string text = runRecordText(record);
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos) << text;
    std::optional<RunRecord> read = runRecordOfText(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(runRecordText(*read), text);
    const Worksheet original = makeWorksheet(RunRecord(record));
    const Worksheet made = makeWorksheet(std::move(*read));
    EXPECT_EQ(worksheetText(made), worksheetText(original));
    EXPECT_EQ(worksheetJson(made), worksheetJson(original));
    EXPECT_EQ(worksheetCsvHeader() + worksheetCsvRow(made),
              worksheetCsvHeader() + worksheetCsvRow(original));
    ASSERT_EQ(made.answers.size(), original.answers.size());
    for (std::size_t i = 0; i < made.answers.size(); ++i) {
        EXPECT_EQ(made.answers[i].key, original.answers[i].key);
        EXPECT_EQ(made.answers[i].prompt, original.answers[i].prompt);
    }
    ASSERT_EQ(made.refused.size(), original.refused.size());
    for (std::size_t i = 0; i < made.refused.size(); ++i)
        EXPECT_EQ(made.refused[i].prompt, original.refused[i].prompt);
}

const std::vector<std::string> Bedroom{"3", "0",  "20", "2",   "0",  "15",  "3",  "0",  "12", "1",
                                       "0", "10", "20", "27",  "12", "1",   "30", "2",  "14", "1",
                                       "0", "0",  "0",  "180", "0",  "180", "2",  "750"};

TEST(RunRecordText, EveryEndReadsBackToTheSameWorksheet) {
    EntryWatch strict;
    strict.strict = true;
    // Every glyph a line keeps, beside the digits the entry takes.
    std::string glyphs;
    for (int code = 32; code < 256; ++code)
        if (code != 127) glyphs += static_cast<char>(code);  // 127 is a key, Delete
    struct Case {
        std::string name;
        EndKind end;
        std::vector<std::string> lines;
        const EntryWatch* watch = nullptr;
    };
    const std::vector<Case> cases{
        {"done", EndKind::Done, Bedroom},
        {"done with answers in other forms",
         EndKind::Done,
         {"&H3", " 10 ", "2", "", "-5", "1", "0", "1.5E1", "4",   "", "",    "",  "7.25", "",
          "20",  "2",    "",  "", "",   "",  "",  "",      "180", "", "180", "2", "750"}},
        {"a break at a menu", EndKind::Break, {"1", "10", "2", "2"}},
        {"a break before any answer", EndKind::Break, {}},
        {"an overflow", EndKind::Error, {"1", "1e37", "1"}},
        {"an overflow of the total", EndKind::Error, {"0", "1e38", "1", "1e38", "1"}},
        {"refused lines",
         EndKind::Break,
         {"3 ft", "1e39", "3", "0", "10", "two", "2", "0", glyphs, "x"}},
        {"a refused line when strict",
         EndKind::Refused,
         {"3", "0", "10", "2 x", "2", "0"},
         &strict},
        {"menus that select none",
         EndKind::Break,
         {"0", "10", "4", "0", "0", "0", "0", "0", "0", "0", "0", "0", "20", "1.5"}},
        {"negative zero and tiny values", EndKind::Break, {"-0", "1e-38", "1", "1.5e-39", "3"}},
    };
    for (const Case& c : cases) {
        const RunRecord record = recordFor(c.lines, c.watch);
        EXPECT_EQ(record.end.kind, c.end) << c.name;
        expectTheSameWorksheet(record, c.name);
    }
    // The cases show what they are named for.
    const RunRecord refused = recordFor(cases[6].lines);
    ASSERT_EQ(refused.refused.size(), 5u);
    EXPECT_EQ(refused.refused[3].typed, glyphs);
    EXPECT_EQ(menusSelectingNone(makeWorksheet(recordFor(cases[8].lines))).size(), 2u);
}

// Whatever bytes a line holds, the record carries them: every byte value in an answer, a
// refused line and the end's message.
TEST(RunRecordText, EveryByteOfATypedLine) {
    RunRecord record = recordFor({"3 ft", "3", "0", "10", "2"});
    ASSERT_FALSE(record.answers.empty());
    ASSERT_FALSE(record.refused.empty());
    record.answers.front().typed = everyByte();
    record.refused.front().typed = everyByte() + everyByte();
    record.end.message = everyByte();
    expectTheSameWorksheet(record, "every byte");
    const std::optional<RunRecord> read = runRecordOfText(runRecordText(record));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->answers.front().typed, everyByte());
    EXPECT_EQ(read->refused.front().typed, everyByte() + everyByte());
    EXPECT_EQ(read->end.message, everyByte());
}

// A text runRecordText did not write is no record.
TEST(RunRecordText, AnotherTextIsNoRecord) {
    const std::string text = runRecordText(recordFor({"3 ft", "3", "0", "10", "2"}));
    const std::size_t answers = 62 * 8;  // the model's values come first, then the answers' count
    std::string badEntry = text;
    badEntry.replace(answers + 8, 2, "ff");
    std::string upper = text;
    upper[0] = 'A';
    const std::vector<std::string> texts{
        "",
        text.substr(0, text.size() - 1),
        text + "0",
        upper,
        badEntry,
        text.substr(0, answers),
        "zz" + text.substr(2),
    };
    for (const std::string& other : texts)
        EXPECT_FALSE(runRecordOfText(other)) << other.size() << " characters";
    EXPECT_TRUE(runRecordOfText(text));
}

}  // namespace
}  // namespace brisalven

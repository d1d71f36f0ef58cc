/*
 * Holds the table of questionnaire entries against what depends on it. One scripted run through
 * RecordingConsole must ask for exactly the entries the table lists, in the same order and with
 * the same prompts. The other tests check the table's prompts and steps, and compare its keys with
 * the lists kept in a C program, a Python script, a JSON schema and a manual page. Those files are
 * read as plain text below BRISALVEN_SOURCE_DIR and cut at fixed marker strings, so reformatting a
 * list there can fail a test here even when its keys are right.
 */
#include "estimator/questions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "estimator/questionnaire.h"
#include "tests/estimator/recording_console.h"

namespace brisalven {
namespace {

std::vector<std::string> entryKeys() {
    std::vector<std::string> keys;
    for (const Entry& entry : Entries) keys.emplace_back(entry.key);
    return keys;
}

// Every answer 1: every menu is shown, so the run asks every entry of the table.
TEST(Questions, TheRunAsksEveryEntryOfTheTableInOrder) {
    testing::RecordingConsole console;
    console.answers.assign(EntryCount, Single::fromInteger(1));
    LoadEstimate estimate;
    // Ended comes from endProgram but also from readNumber when the answers run out, so the throw
    // alone does not prove a finished run. The sizes and the last recorded call below tell the two
    // apart.
    EXPECT_THROW(runQuestionnaire(console, estimate), testing::RecordingConsole::Ended);

    ASSERT_EQ(console.entries.size(), EntryCount);
    std::vector<std::string> prompts;
    for (const std::string& call : console.calls)
        if (call.starts_with("read ")) prompts.push_back(call);
    ASSERT_EQ(prompts.size(), EntryCount);
    for (std::size_t i = 0; i < EntryCount; ++i) {
        EXPECT_EQ(console.entries[i], Entries[i].id) << Entries[i].key;
        EXPECT_EQ(entryIndex(console.entries[i]), i) << Entries[i].key;
        // The trailing 0 is the recorded flags argument: the questionnaire passes no flags for any
        // entry.
        EXPECT_EQ(prompts[i], "read \"" + std::string(Entries[i].prompt) + "\" 0")
            << Entries[i].key;
        EXPECT_EQ(entryKey(Entries[i].id), Entries[i].key);
    }
    // Past the last question the run prints its results and ends.
    EXPECT_EQ(console.calls.back(), "endProgram");
}

TEST(Questions, EveryPromptButTheDoorsIsItsOwnAndStepsRise) {
    std::set<std::string_view> prompts;
    for (std::size_t q = 0; q < QuestionCount; ++q) {
        EXPECT_EQ(Questions[q].prompt.empty(), q == DoorQuestion) << Questions[q].key;
        if (q > 0) {
            EXPECT_TRUE(prompts.insert(Questions[q].prompt).second) << Questions[q].key;
            EXPECT_LT(Questions[q - 1].step, Questions[q].step) << Questions[q].key;
        }
    }
    // Steps rise strictly from question to question, so checking the last one places all of them
    // before the tonnage step.
    EXPECT_LT(Questions.back().step, TonnageStep);
}

std::string sourceFile(const std::string& path) {
    std::ifstream in(std::string(BRISALVEN_SOURCE_DIR) + "/" + path, std::ios::binary);
    // EXPECT, since ASSERT cannot be used in a function that returns a value. An unopened file
    // fails the test and reads as empty text.
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), {}};
}

// The quoted keys of `text` between `from` and the first `to` after it.
std::vector<std::string> quotedKeys(const std::string& text, const std::string& from,
                                    const std::string& to) {
    const std::size_t start = text.find(from);
    EXPECT_NE(start, std::string::npos) << from;
    if (start == std::string::npos) return {};
    const std::size_t end = text.find(to, start + from.size());
    // If `to` is not found, end is npos and the count is so large that substr takes the rest of
    // the text.
    const std::string part = text.substr(start + from.size(), end - start - from.size());
    std::vector<std::string> keys;
    const std::regex quoted("\"([A-Za-z.]+)\"");
    for (std::sregex_iterator it(part.begin(), part.end(), quoted), last; it != last; ++it)
        keys.push_back((*it)[1]);
    return keys;
}

// The lists of the entries kept outside the program follow the table.
TEST(Questions, TheColumnListsElsewhereFollowTheTable) {
    const std::vector<std::string> keys = entryKeys();
    EXPECT_EQ(quotedKeys(sourceFile("bench/rooms_peer.c"), "answer_names[ANSWERS] = {", "};"),
              keys);
    EXPECT_EQ(quotedKeys(sourceFile("tests/rooms/room_entries.py"), "ENTRIES = [", "]"), keys);

    // The schema lists the answers' keys as a set.
    const std::string schemaText = sourceFile("docs/worksheet.schema.json");
    // The cut makes the enum found the first one after the "answer" definition, whatever enums
    // stand earlier in the schema.
    const std::vector<std::string> schema =
        quotedKeys(schemaText.substr(schemaText.find("\"answer\": {")), "\"enum\": [", "]");
    EXPECT_EQ(std::set<std::string>(schema.begin(), schema.end()),
              std::set<std::string>(keys.begin(), keys.end()));

    // The manual's table of the rooms' columns: the room's name, then every entry in order.
    const std::string manual = sourceFile("man/brisalven.1");
    const std::size_t start = manual.find(".It Sy column Ta Sy answers");
    ASSERT_NE(start, std::string::npos);
    const std::string table = manual.substr(start, manual.find(".El", start) - start);
    std::vector<std::string> columns;
    // One row may name several columns: from ".It Li a , Li b Ta " the group is "a , Li b", and
    // the loop below keeps a and b, dropping the macro word Li. The header row starts with ".It
    // Sy" and so does not match.
    const std::regex item(R"(\.It Li ([^\n]*?) Ta )");
    for (std::sregex_iterator it(table.begin(), table.end(), item), last; it != last; ++it) {
        const std::string names = (*it)[1];
        const std::regex name("[A-Za-z.]+");
        for (std::sregex_iterator n(names.begin(), names.end(), name), end; n != end; ++n)
            if (n->str() != "Li") columns.push_back(n->str());
    }
    std::vector<std::string> expected{"room"};
    expected.insert(expected.end(), keys.begin(), keys.end());
    EXPECT_EQ(columns, expected);
}

}  // namespace
}  // namespace brisalven

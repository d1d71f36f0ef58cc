/*
 * Exercises the C interface of the library as a caller would: each call returns a code and hands
 * back a result, which the helpers copy into an Outcome and free. Single rooms are estimated from
 * answers by key or from typed lines, and the two ways must give the same worksheet. Batches
 * deliver their records through a callback and are compared with what the rooms command writes for
 * the same text. The remaining tests cover refused input, null pointers, lengths that do not fit
 * the data, and two threads calling at once.
 */
#include <brisalven.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/rooms/rooms_run.h"
#include "platform/rooms/rooms_support.h"

namespace {

using brisalven::OutputFormat;
using brisalven::testing::runRoomsOn;
using brisalven::testing::TemporaryFile;

// What one call gave, the result freed.
struct Outcome {
    brisalven_code code = BRISALVEN_INTERNAL;
    int status = -1;
    std::string json;
    // Kept apart from the text, so that a call without JSON can be told from one with empty JSON.
    bool hasJson = false;
    std::string message;
};

// Declared ahead of the template below: its arguments do not depend on the template parameter, so
// the name must be known there already.
Outcome taken(brisalven_code code, brisalven_result* result);

// A call made with a result to fill, and what it gave.
template <typename Call>
Outcome made(Call call) {
    // Starts null, so a call that fails without filling it shows up: the code of a null result is
    // BRISALVEN_NULL_POINTER, which taken compares with the code returned.
    brisalven_result* result = nullptr;
    const brisalven_code code = call(&result);
    return taken(code, result);
}

Outcome taken(brisalven_code code, brisalven_result* result) {
    Outcome outcome;
    outcome.code = code;
    // A result repeats the code of its call, for failures too, which is how their messages reach
    // the caller.
    EXPECT_EQ(brisalven_result_code(result), code);
    outcome.status = brisalven_result_status(result);
    std::size_t length = 0;
    if (const char* json = brisalven_result_json(result, &length)) {
        outcome.hasJson = true;
        // Copied by length while the result still exists, as are the code, the status and the
        // message. After the free below, only the Outcome may be used.
        outcome.json.assign(json, length);
    }
    outcome.message = brisalven_result_message(result);
    brisalven_result_free(result);
    return outcome;
}

// Owns the strings of one answer, since a brisalven_answer holds just pointers and lengths.
struct Keyed {
    std::string key;
    std::string text;
};

Outcome estimate(const std::vector<Keyed>& answers) {
    // These entries point into the strings of answers, which must stay unchanged until the call
    // returns. Lengths are passed along, so a NUL inside a text reaches the library.
    std::vector<brisalven_answer> given;
    for (const Keyed& a : answers)
        given.push_back({a.key.data(), a.key.size(), a.text.data(), a.text.size()});
    brisalven_result* result = nullptr;
    const brisalven_code code = brisalven_estimate(given.data(), given.size(), &result);
    return taken(code, result);
}

Outcome estimateLines(std::string_view lines) {
    brisalven_result* result = nullptr;
    const brisalven_code code = brisalven_estimate_lines(lines.data(), lines.size(), &result);
    return taken(code, result);
}

// Questions left out here count as Enter alone, so the door width, asked first, is the empty first
// line of BedroomLines.
const std::vector<Keyed> Bedroom{{"sunArea.S", "20"},
                                 {"shadingChoice.S", "2"},
                                 {"sunArea.N", "10"},
                                 {"singleGlassArea", "30"},
                                 {"wallLength.NorthOutside", "14"},
                                 {"constructionChoice.NorthOutside", "2"},
                                 {"wallLength.OtherOutside", "12"},
                                 {"constructionChoice.OtherOutside", "2"},
                                 {"ceilingArea.InsulatedAttic", "180"},
                                 {"floorArea", "180"},
                                 {"persons", "2"},
                                 {"watts", "300"}};
// The same answers as a pipe types them: Enter alone for each one not given.
constexpr std::string_view BedroomLines =
    "\n\n\n\n20\n2\n\n\n\n10\n30\n\n14\n2\n12\n2\n\n\n\n\n180\n\n180\n2\n300\n";

TEST(Library, AnswersByKeyGiveTheWorksheetOfTheSameAnswersTyped) {
    const Outcome byKey = estimate(Bedroom);
    const Outcome typed = estimateLines(BedroomLines);
    ASSERT_EQ(byKey.code, BRISALVEN_OK) << byKey.message;
    ASSERT_EQ(typed.code, BRISALVEN_OK) << typed.message;
    EXPECT_EQ(byKey.json, typed.json);
    EXPECT_EQ(byKey.status, 0);
    EXPECT_NE(byKey.json.find("\"totalBtuPerHour\": "), std::string::npos) << byKey.json;
}

TEST(Library, AnOverflowAndABreakAreWorksheetsThatEndWithStatusThree) {
    // 1E37 can still be read as a number but overflows in the calculation. The call itself
    // succeeds and the worksheet tells of the overflow, whereas 1E39 below cannot be read and is a
    // bad answer.
    const Outcome overflow = estimate({{"doorWidth", "1E37"}});
    // One line is enough, because the overflow ends the run before a second answer is needed.
    const Outcome overflowTyped = estimateLines("1E37\n");
    ASSERT_EQ(overflow.code, BRISALVEN_OK) << overflow.message;
    EXPECT_EQ(overflow.status, 3);
    EXPECT_EQ(overflow.json, overflowTyped.json);
    EXPECT_NE(overflow.json.find("Overflow at address"), std::string::npos) << overflow.json;

    // Here the first answer is fine and the input ends at the next question, which the worksheet
    // shows as a break.
    const Outcome cut = estimateLines("3\n");
    ASSERT_EQ(cut.code, BRISALVEN_OK);
    EXPECT_EQ(cut.status, 3);
    EXPECT_NE(cut.json.find("*Break*"), std::string::npos) << cut.json;
}

// Each a bad call: its code, and a message that says what was wrong.
struct BadCase {
    const char* name;
    std::vector<Keyed> answers;
    brisalven_code code;
    const char* messagePart;
};

TEST(Library, BadAnswersAreACodeAndAMessage) {
    const std::string huge(10u << 20, '1');
    // Byte places in messages count from 0: in "1\xC3" the lead byte without its follower is byte
    // 1. C0 B1 is the digit 1 spelled in two bytes. The text with a NUL is built with its length
    // of 3, as it would otherwise end after the first digit.
    const std::vector<BadCase> cases{
        {"an unknown key", {{"sunArea.X", "1"}}, BRISALVEN_UNKNOWN_KEY, "\"sunArea.X\""},
        {"the room's name is no answer", {{"room", "Hall"}}, BRISALVEN_UNKNOWN_KEY, "room"},
        {"a key twice", {{"watts", "1"}, {"watts", "2"}}, BRISALVEN_REPEATED_KEY, "watts"},
        {"not a number", {{"watts", "abc"}}, BRISALVEN_BAD_ANSWER, "watts: \"abc\" is not one"},
        {"too large to read", {{"watts", "1E39"}}, BRISALVEN_BAD_ANSWER, "(Overflow)"},
        {"invalid UTF-8", {{"watts", "1\xC3"}}, BRISALVEN_BAD_TEXT, "not UTF-8 at byte 1"},
        {"an overlong form", {{"watts", "\xC0\xB1"}}, BRISALVEN_BAD_TEXT, "not UTF-8"},
        {"a NUL byte", {{"watts", std::string("1\0 2", 3)}}, BRISALVEN_BAD_TEXT, "NUL"},
        {"a key not UTF-8", {{"\xFF", "1"}}, BRISALVEN_BAD_TEXT, "a key"},
        {"a 10 MB answer", {{"watts", huge}}, BRISALVEN_TOO_LONG, "longer than 65536"},
    };
    for (const BadCase& c : cases) {
        const Outcome outcome = estimate(c.answers);
        EXPECT_EQ(outcome.code, c.code) << c.name;
        // A refused call gives a message but no worksheet, not even a partial one.
        EXPECT_FALSE(outcome.hasJson) << c.name;
        EXPECT_NE(outcome.message.find(c.messagePart), std::string::npos)
            << c.name << ": " << outcome.message;
    }
    // The limit on an answer holds for a typed line as well.
    const Outcome longLine = estimateLines(huge + "\n");
    EXPECT_EQ(longLine.code, BRISALVEN_TOO_LONG) << longLine.message;
    // E2 82 is the start of a three-byte character cut short by the line's end.
    const Outcome badLine = estimateLines("3\n\xE2\x82\n");
    EXPECT_EQ(badLine.code, BRISALVEN_BAD_TEXT) << badLine.message;
}

// Stands in where a callback must be given but its records do not matter. 0 lets the batch go on.
int ignoreRecord(void*, const char*, std::size_t) {
    return 0;
}

TEST(Library, NullPointersAndLengthsThatLieAreRefused) {
    // Without a place for the result, the returned code is all the caller gets, so these two calls
    // do not go through made.
    EXPECT_EQ(brisalven_estimate(nullptr, 0, nullptr), BRISALVEN_NULL_POINTER);
    EXPECT_EQ(brisalven_estimate_lines("3\n", 2, nullptr), BRISALVEN_NULL_POINTER);

    EXPECT_EQ(made([&](brisalven_result** r) { return brisalven_estimate(nullptr, 3, r); }).code,
              BRISALVEN_NULL_POINTER);
    EXPECT_EQ(
        made([&](brisalven_result** r) { return brisalven_estimate_lines(nullptr, 5, r); }).code,
        BRISALVEN_NULL_POINTER);
    // Null is refused here because the length says 4 bytes follow. What counts is the pair of
    // pointer and length.
    const brisalven_answer nullKey{nullptr, 4, "1", 1};
    EXPECT_EQ(made([&](brisalven_result** r) { return brisalven_estimate(&nullKey, 1, r); }).code,
              BRISALVEN_NULL_POINTER);
    const brisalven_answer nullText{"watts", 5, nullptr, 1};
    EXPECT_EQ(made([&](brisalven_result** r) { return brisalven_estimate(&nullText, 1, r); }).code,
              BRISALVEN_NULL_POINTER);
    // A null text of no length is an empty answer.
    const brisalven_answer empty{"watts", 5, nullptr, 0};
    EXPECT_EQ(made([&](brisalven_result** r) { return brisalven_estimate(&empty, 1, r); }).code,
              BRISALVEN_OK);

    // A negative length passed as size_t, and more answers than a room has: refused before
    // a byte past the true end is read.
    const char* const three = "3\n";
    EXPECT_EQ(made([&](brisalven_result** r) {
                  return brisalven_estimate_lines(three, static_cast<std::size_t>(-2), r);
              }).code,
              BRISALVEN_TOO_LONG);
    const brisalven_answer one{"watts", 5, "1", 1};
    EXPECT_EQ(made([&](brisalven_result** r) {
                  return brisalven_estimate(&one, static_cast<std::size_t>(-1), r);
              }).code,
              BRISALVEN_TOO_LONG);
    const brisalven_answer lyingKey{"watts", static_cast<std::size_t>(-5), "1", 1};
    EXPECT_EQ(made([&](brisalven_result** r) { return brisalven_estimate(&lyingKey, 1, r); }).code,
              BRISALVEN_TOO_LONG);
    // A length shorter than the text: only that many bytes are the answer.
    const brisalven_answer shorter{"wattsX", 5, "12345", 2};
    // The key is cut to "watts", so it is known, and the text to "12", which the worksheet shows
    // as typed.
    const Outcome cut =
        made([&](brisalven_result** r) { return brisalven_estimate(&shorter, 1, r); });
    EXPECT_EQ(cut.code, BRISALVEN_OK);
    EXPECT_NE(cut.json.find("\"typed\": \"12\""), std::string::npos) << cut.json;

    EXPECT_EQ(made([&](brisalven_result** r) {
                  return brisalven_rooms("room\n", 5, nullptr, BRISALVEN_FORMAT_CSV, nullptr,
                                         nullptr, r);
              }).code,
              BRISALVEN_NULL_POINTER);
    EXPECT_EQ(made([&](brisalven_result** r) {
                  return brisalven_rooms(nullptr, 9, nullptr, BRISALVEN_FORMAT_CSV, ignoreRecord,
                                         nullptr, r);
              }).code,
              BRISALVEN_NULL_POINTER);
    // 7 is none of the formats. The text and the callback are in order, so the format alone is
    // refused.
    EXPECT_EQ(made([&](brisalven_result** r) {
                  return brisalven_rooms("room\n", 5, nullptr, 7, ignoreRecord, nullptr, r);
              }).code,
              BRISALVEN_BAD_FORMAT);
    // The functions that take a result accept null: the message is an empty string rather than
    // null, and freeing does nothing. A caller can thus clean up without a check.
    EXPECT_EQ(brisalven_result_code(nullptr), BRISALVEN_NULL_POINTER);
    EXPECT_STREQ(brisalven_result_message(nullptr), "");
    EXPECT_EQ(brisalven_result_json(nullptr, nullptr), nullptr);
    brisalven_result_free(nullptr);
    EXPECT_STREQ(brisalven_code_text(99), "an unknown code");
}

struct Collected {
    std::vector<std::string> records;
    std::size_t stopAfter = 0;  // 0: never
};

// Gets the Collected back through the context pointer that rooms passes in, and copies the record
// by its length.
int collect(void* context, const char* record, std::size_t length) {
    auto* collected = static_cast<Collected*>(context);
    collected->records.emplace_back(record, length);
    // With stopAfter 2 the second record is stored first and then ends the batch. With 0 the sizes
    // never match, since at least one record is stored by now.
    return collected->records.size() == collected->stopAfter ? 1 : 0;
}

// The name is what messages call the text. It may be null, and they then say "text".
Outcome rooms(std::string_view text, const char* name, brisalven_format format,
              Collected& collected) {
    brisalven_result* result = nullptr;
    const brisalven_code code =
        brisalven_rooms(text.data(), text.size(), name, format, collect, &collected, &result);
    return taken(code, result);
}

// Four rooms: a plain one, one with a letter for a width, one whose width overflows in the
// calculation, and one with a shading choice of 9. Fields left empty are answers not given.
constexpr std::string_view House =
    "room,doorWidth,sunArea.E,shadingChoice.E,persons\n"
    "Hall,3,10,1,2\n"
    "Den,x,0,,1\n"
    "Attic,1E37,,,\n"
    "Porch,0,12,9,1\n";

TEST(Library, TheRecordsOfABatchAreWhatTheCommandWritesOneAtATime) {
    const TemporaryFile file{House};
    for (const auto& [format, roomsFormat] :
         {std::pair{BRISALVEN_FORMAT_CSV, OutputFormat::Csv},
          std::pair{BRISALVEN_FORMAT_JSON, OutputFormat::Json},
          std::pair{BRISALVEN_FORMAT_WORKSHEET, OutputFormat::Worksheet}}) {
        const auto command = runRoomsOn(file.path, roomsFormat);
        Collected collected;
        // The file's path serves as the name, so that messages point to the same place as the
        // command's.
        const Outcome outcome = rooms(House, file.path.c_str(), format, collected);
        EXPECT_EQ(outcome.code, BRISALVEN_OK) << outcome.message;
        EXPECT_EQ(outcome.status, command.status);
        std::string joined;
        for (const std::string& record : collected.records) joined += record;
        // Joined without anything between them, the records must match the command's output byte
        // for byte, so each brings its own line ends.
        EXPECT_EQ(joined, command.output);
        // The header line for CSV, a record a room, the house.
        EXPECT_EQ(collected.records.size(), format == BRISALVEN_FORMAT_CSV ? 6u : 5u);
        // Standard error's lines, without the program's name.
        std::string told;
        for (std::string_view line : {std::string_view(command.errors)}) {
            while (!line.empty()) {
                const std::size_t end = line.find('\n');
                // Line feeds go between the messages only, as the library's message has none at
                // its end.
                if (!told.empty()) told += '\n';
                // The first 11 characters are the program's name and what parts it from the
                // message. With the line feed at 30, the 19 characters from 11 on are kept. Every
                // line must end in a line feed.
                told += line.substr(11, end - 11);
                line.remove_prefix(end + 1);
            }
        }
        EXPECT_EQ(outcome.message, told);
    }
}

TEST(Library, ABatchStopsWhereTheCallbackSaysAndABadHeaderIsTold) {
    Collected collected;
    collected.stopAfter = 2;
    const Outcome stopped = rooms(House, nullptr, BRISALVEN_FORMAT_JSON, collected);
    // A stop asked for by the callback has a code of its own, and the record that caused it still
    // counts as delivered.
    EXPECT_EQ(stopped.code, BRISALVEN_STOPPED);
    EXPECT_EQ(collected.records.size(), 2u);

    Collected none;
    const Outcome bad = rooms("room,doorWidth,sunArea.Q\n", nullptr, BRISALVEN_FORMAT_CSV, none);
    EXPECT_EQ(bad.code, BRISALVEN_BAD_ROOMS);
    EXPECT_EQ(bad.message, "text:1:16: unknown column \"sunArea.Q\" (did you mean sunArea.E?)");
    // The header is checked before the first record, so not even the CSV header line was
    // delivered.
    EXPECT_TRUE(none.records.empty());

    const Outcome badText = rooms("room\n\xFF\n", nullptr, BRISALVEN_FORMAT_CSV, none);
    EXPECT_EQ(badText.code, BRISALVEN_BAD_TEXT);
}

TEST(Library, ABatchReadsTheJsonLinesItWrites) {
    Collected csv;
    ASSERT_EQ(rooms(House, nullptr, BRISALVEN_FORMAT_CSV, csv).code, BRISALVEN_OK);
    Collected json;
    ASSERT_EQ(rooms(House, nullptr, BRISALVEN_FORMAT_JSON, json).code, BRISALVEN_OK);
    std::string lines;
    // The house record goes in as well. Read back, it must not count as a fifth room, or the
    // number of records below would differ.
    for (const std::string& record : json.records) lines += record;
    Collected again;
    const Outcome outcome = rooms(lines, nullptr, BRISALVEN_FORMAT_CSV, again);
    EXPECT_EQ(outcome.code, BRISALVEN_OK) << outcome.message;
    EXPECT_EQ(outcome.status, 1);  // the rooms that failed fail again
    // Ends the test on a mismatch, because the loop below uses the same index for both lists.
    ASSERT_EQ(again.records.size(), csv.records.size());
    // The same rooms and house; a failed room's message names its place in the text it was
    // read from.
    for (std::size_t i = 0; i < csv.records.size(); ++i) {
        // The place of a failed room differs between the CSV text and the JSON lines, so for those
        // rooms only the error mark is compared.
        if (csv.records[i].find(",error,") != std::string::npos) {
            EXPECT_NE(again.records[i].find(",error,"), std::string::npos) << i;
        } else {
            EXPECT_EQ(again.records[i], csv.records[i]) << i;
        }
    }
}

// Estimates over and over, by key and by lines, each noted: two threads at once must make what
// one makes.
std::vector<std::string> manyEstimates(int count) {
    std::vector<std::string> made;
    for (int i = 0; i < count; ++i) {
        // Varies the door width from call to call: 10 gives "10.3", as 10 % 7 is 3.
        const std::string door = std::to_string(i % 97) + "." + std::to_string(i % 7);
        if (i % 3 == 0) {
            // BedroomLines starts with the empty line of the door width, so text put in front of
            // it becomes that answer.
            made.push_back(estimateLines(door + std::string(BedroomLines)).json);
            continue;
        }
        // A fresh copy each time, since Bedroom is shared by both threads and must stay as it is.
        std::vector<Keyed> answers = Bedroom;
        answers.push_back({"doorWidth", door});
        // Reached for multiples of 5 that are not multiples of 3, such as 5 and 10. The huge area
        // makes some worksheets unlike the ordinary ones.
        if (i % 5 == 0) answers.push_back({"sunArea.E", "1E36"});
        if (i % 5 == 0) answers.push_back({"shadingChoice.E", "1"});
        made.push_back(estimate(answers).json);
    }
    return made;
}

TEST(Library, TwoThreadsAtOnceMakeWhatOneMakes) {
    constexpr int Count = 10000;
    // Made before the threads start, so it is the measure for both.
    const std::vector<std::string> alone = manyEstimates(Count);
    std::vector<std::string> first;
    std::vector<std::string> second;
    // Each thread fills a vector of its own, which is read only after the joins.
    std::thread a([&] { first = manyEstimates(Count); });
    std::thread b([&] { second = manyEstimates(Count); });
    a.join();
    b.join();
    // The order follows the count, so equal vectors mean that each single worksheet is the same.
    EXPECT_TRUE(first == alone);
    EXPECT_TRUE(second == alone);
    // Guards the comparison itself: if every call gave the same text, or none at all, the checks
    // above would pass without showing anything.
    EXPECT_NE(alone[0], alone[1]);
}

}  // namespace

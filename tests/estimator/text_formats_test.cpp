/*
 * Holds the JSON, CSV and whole-number text helpers to exact output strings; one sequence of
 * JsonWriter calls runs twice, so that the one-line and the indented layout may differ in white
 * space alone.
 */
#include "estimator/text_formats.h"

#include <gtest/gtest.h>

#include <climits>

namespace brisalven {
namespace {

// A document with an object in an array in an object, and the empty ones, in both layouts.
void writeSample(JsonWriter& json) {
    json.open('{');
    json.key("a");
    json.number(Single::fromInteger(-5));
    json.key("list");
    json.open('[');
    // item() comes before each array element, as key() comes before each member's value, whether
    // the element is an object or raw text.
    json.item();
    json.open('{');
    json.key("text");
    json.text("say \"hi\"");
    json.close('}');
    json.item();
    json.raw("null");
    json.close(']');
    json.key("empty");
    json.open('{');
    json.close('}');
    json.close('}');
}

TEST(JsonWriter, LaysOutMembersAndElements) {
    JsonWriter oneLine{{}, false};
    writeSample(oneLine);
    EXPECT_EQ(oneLine.out, R"({"a":-5,"list":[{"text":"say \"hi\""},null],"empty":{}})");

    JsonWriter indented;
    writeSample(indented);
    EXPECT_EQ(indented.out,
              "{\n"
              "  \"a\": -5,\n"
              "  \"list\": [\n"
              "    {\n"
              "      \"text\": \"say \\\"hi\\\"\"\n"
              "    },\n"
              "    null\n"
              "  ],\n"
              "  \"empty\": {}\n"
              "}");
}

TEST(CsvField, QuotesOnlyWhereNeeded) {
    struct Case {
        const char* text;
        const char* field;
    };
    // A comma, a quote, a line feed or a carriage return brings quotes; the space in Living room
    // does not.
    for (const Case& c : {Case{"", ""}, Case{"Living room", "Living room"}, Case{"a,b", "\"a,b\""},
                          Case{"6\" wide", "\"6\"\" wide\""}, Case{"two\nlines", "\"two\nlines\""},
                          Case{"cr\r", "\"cr\r\""}}) {
        EXPECT_EQ(csvField(c.text), c.field) << c.text;
    }
}

TEST(DecimalText, WritesEveryWholeNumber) {
    EXPECT_EQ(decimalText(0), "0");
    EXPECT_EQ(decimalText(3), "3");
    EXPECT_EQ(decimalText(-130), "-130");
    EXPECT_EQ(decimalText(INT_MAX), "2147483647");
    // INT_MIN has no positive counterpart in int, so its digits cannot come from plain negation.
    EXPECT_EQ(decimalText(INT_MIN), "-2147483648");
}

}  // namespace
}  // namespace brisalven

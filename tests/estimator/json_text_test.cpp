#include "estimator/json_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisalven {
namespace {

std::string json(std::string_view text) {
    std::string out;
    appendJsonText(out, text);
    return out;
}

// Every string a JSON reader reads back as the text, with nothing a terminal would act on
// (C0, DEL, C1) left as it is.
TEST(JsonText, EscapesControlsC1IncludedAndKeepsTheRest) {
    struct JsonCase {
        const char* name;
        std::string text;
        std::string json;
    };
    const std::vector<JsonCase> cases{
        {"plain", "Hall 1", "\"Hall 1\""},
        {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"C0 and DEL", "\x1B[2J\x7F", "\"\\u001b[2J\\u007f\""},
        {"C1 in UTF-8", "\xC2\x80\xC2\x9B\xC2\x9F", "\"\\u0080\\u009b\\u009f\""},
        {"past C1, as it is", "\xC2\xA0\xC3\xBC\xE2\x80\xAE", "\"\xC2\xA0\xC3\xBC\xE2\x80\xAE\""},
        {"a stray byte", "\x9B", "\"\\ufffd\""},
    };
    for (const JsonCase& c : cases) EXPECT_EQ(json(c.text), c.json) << c.name;
}

}  // namespace
}  // namespace brisalven

#include "estimator/visible_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisalven {
namespace {

TEST(VisibleText, ShowsWhatWouldActOnATerminal) {
    struct VisibleCase {
        const char* name;
        std::string text;
        std::string shown;
    };
    // Some literals are split because a \x escape takes every hex digit that follows: joined, \x9B
    // and 1m would read as the single escape \x9B1.
    const std::vector<VisibleCase> cases{
        {"printable ASCII", "Room 1, A\\B", "Room 1, A\\B"},
        {"UTF-8 beyond ASCII",
         "K\xC3\xBC"
         "che \xE2\x82\xAC",
         "K\xC3\xBC"
         "che \xE2\x82\xAC"},
        {"CSI", "\x1B[2J", "\\x1B[2J"},
        {"OSC ended by BEL", "\x1B]0;t\x07", "\\x1B]0;t\\x07"},
        {"a tab and a line end", "a\tb\n", "a\\x09b\\x0A"},
        {"DEL", "\x7F", "\\x7F"},
        {"C1 as a byte",
         "\x9B"
         "1m",
         "\\x9B1m"},
        {"C1 in UTF-8",
         "\xC2\x9B"
         "1m",
         "\\u009B1m"},
        {"NEL in UTF-8, the first C1", "\xC2\x85", "\\u0085"},
        {"no-break space, past C1", "\xC2\xA0", "\xC2\xA0"},
        {"bidirectional overrides", "\xE2\x80\xAA\xE2\x80\xAE", "\\u202A\\u202E"},
        {"isolates", "\xE2\x81\xA6\xE2\x81\xA9", "\\u2066\\u2069"},
        {"beside them, shown", "\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA",
         "\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA"},
        {"a character cut short", "a\xE2\x80", "a\\xE2\\x80"},
        {"an overlong form", "\xC0\xAF", "\\xC0\\xAF"},
    };
    for (const VisibleCase& c : cases) EXPECT_EQ(visibleText(c.text), c.shown) << c.name;
}

}  // namespace
}  // namespace brisalven

#include "platform/terminal/terminfo.h"

#include <gtest/gtest.h>

namespace brisalven {
namespace {

TEST(WithoutPadding, DropsDelaysAndKeepsEverythingElse) {
    const struct {
        const char* value;
        const char* bytes;
    } cases[] = {
        {"\033[H\033[2J$<50>", "\033[H\033[2J"},
        {"$<5>\033[?5h$<100/>\033[?5l", "\033[?5h\033[?5l"},
        {"\033[%i%p1%d;%p2%dH$<2.5*>", "\033[%i%p1%d;%p2%dH"},
        {"$<10*/>x", "x"},
        {"$<>", "$<>"},      // no delay in it
        {"$<*5>", "$<*5>"},  // the flags come after the digits
        {"$<5", "$<5"},      // not closed
        {"a$b$<x>", "a$b$<x>"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(withoutPadding(c.value), c.bytes) << c.value;
    EXPECT_EQ(withoutPadding(nullptr), "");
}

}  // namespace
}  // namespace brisalven

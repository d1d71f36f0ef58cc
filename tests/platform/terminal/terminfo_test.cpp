#include "platform/terminal/terminfo.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <term.h>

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

// What a few terminfo entries of ncurses-base give the host.
TEST(TerminfoEntries, CursorShapeResetAndColourReset) {
    const struct {
        const char* term;
        const char* cursorShapeReset;
        bool colorResetClearsAttributes;
    } cases[] = {
        {"xterm-256color", "\033[0 q", false},  // Se would be a steady block
        {"tmux-256color", "\033[0 q", false},
        {"screen-256color", "", false},  // no cursor shapes
        {"xterm-color", "", true},       // op is SGR 0
        {"vt100", "", false},
    };
    for (const auto& c : cases) {
        int error = 0;
        ASSERT_EQ(setupterm(c.term, -1, &error), OK) << c.term;
        EXPECT_EQ(cursorShapeReset(), c.cursorShapeReset) << c.term;
        EXPECT_EQ(colorResetClearsAttributes(), c.colorResetClearsAttributes) << c.term;
        del_curterm(cur_term);
    }
}

}  // namespace
}  // namespace brisalven

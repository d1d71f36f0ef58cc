/*
 * Checks that the notice for a terminal that is too small shrinks with the width, down to an empty
 * string when even the shortest wording has no room.
 */
#include <gtest/gtest.h>

#include "platform/terminal/painter.h"

namespace brisalven {
namespace {

TEST(SmallTerminalNotice, TheFullestWordingThatFits) {
    const struct {
        int columns;
        std::string_view notice;
    } cases[] = {
        {79, "Please make the terminal at least 80 columns wide and 24 rows high."},
        {67, "Please make the terminal at least 80 columns wide and 24 rows high."},
        {66, "Please make the terminal at least 80x24."},
        {39, "Make the terminal at least 80x24."},
        {20, "At least 80x24"},
        {13, "80x24"},
        {5, "80x24"},
        {4, ""},
        {0, ""},
        {-1, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(smallTerminalNotice(c.columns), c.notice) << c.columns;
    // The sweep starts at 0 because no length is at most a negative width; -1 is left to the
    // table.
    for (int columns = 0; columns < 100; ++columns) {
        EXPECT_LE(static_cast<int>(smallTerminalNotice(columns).size()), columns);
    }
}

}  // namespace
}  // namespace brisalven

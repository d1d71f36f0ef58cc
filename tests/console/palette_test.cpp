#include "console/palette.h"

#include <gtest/gtest.h>

namespace brisalven {
namespace {

int red(std::uint32_t rgb) {
    return static_cast<int>((rgb >> 16) & 0xFF);
}
int green(std::uint32_t rgb) {
    return static_cast<int>((rgb >> 8) & 0xFF);
}
int blue(std::uint32_t rgb) {
    return static_cast<int>(rgb & 0xFF);
}

TEST(PcPalette, NamedColoursAreTheTextModeOnes) {
    EXPECT_EQ(PcPalette[0], 0x000000u);   // black
    EXPECT_EQ(PcPalette[1], 0x0000AAu);   // blue
    EXPECT_EQ(PcPalette[4], 0xAA0000u);   // red: the title box's background
    EXPECT_EQ(PcPalette[6], 0xAA5500u);   // brown, not dark yellow
    EXPECT_EQ(PcPalette[7], 0xAAAAAAu);   // light grey, the normal text
    EXPECT_EQ(PcPalette[8], 0x555555u);   // dark grey
    EXPECT_EQ(PcPalette[14], 0xFFFF55u);  // yellow: the questions
    EXPECT_EQ(PcPalette[15], 0xFFFFFFu);  // white
}

// Colours 0 to 7 (but brown) take each of red, green and blue as 0 or AA by bits 2, 1 and 0 of
// their number; colours 8 to 15 are the same ones with 55 added to every component.
TEST(PcPalette, FollowsTheIntensityRule) {
    for (int color = 0; color < 16; ++color) {
        const std::uint32_t rgb = PcPalette[static_cast<std::size_t>(color)];
        const int bright = color >= 8 ? 0x55 : 0;
        EXPECT_EQ(red(rgb), ((color & 4) ? 0xAA : 0) + bright) << "colour " << color;
        EXPECT_EQ(blue(rgb), ((color & 1) ? 0xAA : 0) + bright) << "colour " << color;
        const int expectedGreen = color == 6 ? 0x55 : ((color & 2) ? 0xAA : 0) + bright;
        EXPECT_EQ(green(rgb), expectedGreen) << "colour " << color;
    }
}

}  // namespace
}  // namespace brisalven

#pragma once

#include <array>
#include <cstdint>

namespace brisalven {

// The 16 PC text colours as 0xRRGGBB, by colour number (the low four bits of a cell colour;
// backgrounds use the first eight). Every host that draws in true colour maps this one table.
inline constexpr std::array<std::uint32_t, 16> PcPalette{{
    0x000000,  // black
    0x0000AA,  // blue
    0x00AA00,  // green
    0x00AAAA,  // cyan
    0xAA0000,  // red
    0xAA00AA,  // magenta
    0xAA5500,  // brown
    0xAAAAAA,  // light grey
    0x555555,  // dark grey
    0x5555FF,  // light blue
    0x55FF55,  // light green
    0x55FFFF,  // light cyan
    0xFF5555,  // light red
    0xFF55FF,  // light magenta
    0xFFFF55,  // yellow
    0xFFFFFF,  // white
}};

}  // namespace brisalven

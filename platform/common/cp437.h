#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brisalven {

// Code page 437, the PC character set: the glyph of every cell code, control codes included.
// Code 0 shows as a space and code 255 as a no-break space.

// The Unicode code point of a code's glyph.
char32_t cp437CodePoint(std::uint8_t code);

// The glyph as UTF-8 (one to three bytes, never a control character).
std::string_view cp437Utf8(std::uint8_t code);

// The glyphs of `codes`, a line as the screen holds it, appended to `out` as UTF-8.
void appendCp437Utf8(std::string& out, std::string_view codes);

// The same glyphs as a table of words, for the hosts that write whole rows without a call per
// cell: up to three bytes (every glyph is in the Basic Multilingual Plane), and their count in
// the last, so that one load serves a cell.
struct Cp437Glyph {
    char bytes[4];
};
inline constexpr std::size_t Cp437GlyphLength = 3;  // where a glyph keeps its count of bytes
extern const std::array<Cp437Glyph, 256> Cp437Glyphs;

// A printable ASCII character (0x20 to 0x7E) that stands in for the glyph where the display
// cannot show UTF-8: the letter without its accent, '+' '-' '|' for the box lines, and so on.
char cp437Ascii(std::uint8_t code);

// The code whose glyph is `codePoint`, for a typed character; nothing when code page 437 lacks
// it. A few look-alikes enter as the PC character they are usually typed for (Greek beta as
// sharp s, Greek mu as the micro sign, the ohm sign as omega).
std::optional<std::uint8_t> cp437CodeOf(char32_t codePoint);

}  // namespace brisalven

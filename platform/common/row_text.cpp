#include "platform/common/row_text.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/common/cp437.h"

namespace brisalven {

namespace {

// The glyphs as UTF-8, copied once from the code page table so that a row is written without
// a call per cell: a word each, up to three bytes (all the code page's glyphs are in the Basic
// Multilingual Plane) and their count in the last, so that one load serves a cell.
struct Glyph {
    char bytes[4];
};

constexpr std::size_t GlyphLength = 3;  // where a glyph keeps its count of bytes

const std::array<Glyph, 256> Glyphs = [] {
    std::array<Glyph, 256> glyphs{};
    for (std::size_t code = 0; code < glyphs.size(); ++code) {
        const std::string_view utf8 = cp437Utf8(static_cast<std::uint8_t>(code));
        std::memcpy(glyphs[code].bytes, utf8.data(), utf8.size());
        glyphs[code].bytes[GlyphLength] = static_cast<char>(utf8.size());
    }
    return glyphs;
}();

}  // namespace

std::size_t writeRowText(const ScreenRow& row, int first, int end, bool trimmed, char* out) {
    if (trimmed) {
        // Code 0 shows as a space.
        while (end > first && (row[end - 2].code == ' ' || row[end - 2].code == 0)) --end;
    }
    std::size_t length = 0;
    for (int column = first; column < end; ++column) {
        const Glyph& glyph = Glyphs[row[column - 1].code];
        std::memcpy(out + length, glyph.bytes, sizeof glyph.bytes);
        length += static_cast<std::uint8_t>(glyph.bytes[GlyphLength]);
    }
    return length;
}

std::string rowText(const ScreenRow& row, int first, int end, bool trimmed) {
    char text[RowTextBufferBytes];
    return std::string(text, writeRowText(row, first, end, trimmed, text));
}

}  // namespace brisalven

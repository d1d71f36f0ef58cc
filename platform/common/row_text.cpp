#include "platform/common/row_text.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/common/cp437.h"
#include "runtime/byte_words.h"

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

// Code 0 shows as a space: a cell is blank when its code has no bit but the space's. The
// trailing blanks are looked for four cells to a word, the mask built from cells so that it
// fits either byte order.
constexpr std::uint8_t NonBlankBits = static_cast<std::uint8_t>(~' ');
constexpr std::size_t CellsPerWord = sizeof(std::uint64_t) / sizeof(Cell);
static_assert(sizeof(Cell) * CellsPerWord == sizeof(std::uint64_t));

const std::uint64_t NonBlankWordBits = [] {
    std::array<Cell, CellsPerWord> cells{};
    for (Cell& cell : cells) cell = Cell{NonBlankBits, 0};
    std::uint64_t word;
    std::memcpy(&word, cells.data(), sizeof word);
    return word;
}();

}  // namespace

std::size_t writeRowText(const ScreenRow& row, int first, int end, bool trimmed, char* out) {
    if (trimmed) {
        const int wordCells = static_cast<int>(CellsPerWord);
        // Most rows end in many blanks: four words at a time first.
        while (end - first >= 4 * wordCells) {
            std::uint64_t cells[4];
            std::memcpy(cells, &row[static_cast<std::size_t>(end - 1 - 4 * wordCells)], sizeof cells);
            if (((cells[0] | cells[1] | cells[2] | cells[3]) & NonBlankWordBits) != 0) break;
            end -= 4 * wordCells;
        }
        while (end - first >= wordCells) {
            std::uint64_t cells;
            std::memcpy(&cells, &row[static_cast<std::size_t>(end - 1 - wordCells)], sizeof cells);
            if ((cells & NonBlankWordBits) != 0) break;
            end -= wordCells;
        }
        while (end > first && (row[end - 2].code & NonBlankBits) == 0) --end;
    }
    std::size_t length = 0;
    for (int column = first; column < end;) {
        if constexpr (CellWordsByByteOrder) {
            // Four cells of printable ASCII, whose glyphs are their codes, go out as they are;
            // the test takes blanks for the word's upper half.
            if (end - column >= static_cast<int>(CellsPerWord)) {
                std::uint64_t cells = 0;
                std::memcpy(&cells, &row[static_cast<std::size_t>(column - 1)], sizeof cells);
                const std::uint32_t four = codesOfFourCells(cells);
                if (areEightPrintableAscii(four | ' ' * (EachByte << 32))) {
                    std::memcpy(out + length, &four, sizeof four);
                    length += sizeof four;
                    column += static_cast<int>(CellsPerWord);
                    continue;
                }
            }
        }
        const Glyph& glyph = Glyphs[row[column - 1].code];
        std::memcpy(out + length, glyph.bytes, sizeof glyph.bytes);
        length += static_cast<std::uint8_t>(glyph.bytes[GlyphLength]);
        ++column;
    }
    return length;
}

std::string rowText(const ScreenRow& row, int first, int end, bool trimmed) {
    char text[RowTextBufferBytes];
    return std::string(text, writeRowText(row, first, end, trimmed, text));
}

}  // namespace brisalven

#include "platform/common/row_text.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/common/cp437.h"
#include "runtime/byte_words.h"

namespace brisalven {

namespace {

// The trailing blanks (isBlankCell: no bit of the code but the space's) are looked for four
// cells to a word, the mask built from cells so that it fits either byte order.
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
            std::memcpy(cells, &row[static_cast<std::size_t>(end - 1 - 4 * wordCells)],
                        sizeof cells);
            if (((cells[0] | cells[1] | cells[2] | cells[3]) & NonBlankWordBits) != 0) break;
            end -= 4 * wordCells;
        }
        while (end - first >= wordCells) {
            std::uint64_t cells;
            std::memcpy(&cells, &row[static_cast<std::size_t>(end - 1 - wordCells)], sizeof cells);
            if ((cells & NonBlankWordBits) != 0) break;
            end -= wordCells;
        }
        while (end > first && isBlankCell(row[end - 2])) --end;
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
        const Cp437Glyph& glyph = Cp437Glyphs[row[column - 1].code];
        std::memcpy(out + length, glyph.bytes, sizeof glyph.bytes);
        length += static_cast<std::uint8_t>(glyph.bytes[Cp437GlyphLength]);
        ++column;
    }
    return length;
}

std::string rowText(const ScreenRow& row, int first, int end, bool trimmed) {
    char text[RowTextBufferBytes];
    return std::string(text, writeRowText(row, first, end, trimmed, text));
}

}  // namespace brisalven

#include "platform/common/row_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/common/cp437.h"

namespace brisalven {
namespace {

ScreenRow rowOf(std::string_view codes) {
    ScreenRow row{};
    for (Cell& cell : row) cell.code = ' ';
    for (std::size_t i = 0; i < codes.size(); ++i)
        row[i].code = static_cast<std::uint8_t>(codes[i]);
    return row;
}

TEST(RowText, GlyphsOfARangeWithTheTrailingBlanksRemoved) {
    const struct {
        const char* name;
        std::string codes;
        int first;
        int end;
        bool trimmed;
        std::string text;
    } cases[] = {
        {"WholeRow", "? 12", 1, 81, true, "? 12"},
        {"BlankRow", "", 1, 81, true, ""},
        {"CodeZeroIsBlank", std::string("AB\0\0 ", 5), 1, 81, true, "AB"},
        {"InnerBlanksKept", std::string("A\0 B", 4), 1, 81, true, std::string("A ") + " B"},
        {"NoBreakSpaceIsNoBlank", "A\xFF", 1, 81, true, "A\u00A0"},
        {"GlyphsInUtf8", "\x01\xC9\xCD\xBB", 1, 81, true, "☺╔═╗"},
        {"FromAColumn", "ABC  ", 2, 81, true, "BC"},
        {"UpToAColumn", "ABCDEF", 1, 4, true, "ABC"},
        {"FortyColumns", std::string(40, ' ') + "X", 1, 41, true, ""},
        {"Untrimmed", "A  ", 1, 4, false, "A  "},
        {"EmptyRange", "ABC", 3, 3, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rowText(rowOf(c.codes), c.first, c.end, c.trimmed), c.text);
    }
}

// The trailing blanks are looked for many cells at a time: the last glyph is found wherever it
// stands, from any first column, under any colour.
TEST(RowText, TheLastGlyphFoundInAnyColumn) {
    for (int column = 1; column <= MaxColumns; ++column) {
        for (const int first : {1, 2, 17, 40}) {
            SCOPED_TRACE(::testing::Message() << "glyph at " << column << ", from " << first);
            ScreenRow row = rowOf("");
            for (Cell& cell : row) cell.color = 0x4E;
            row[static_cast<std::size_t>(column - 1)].code = 'X';
            const std::string expected =
                column >= first ? std::string(static_cast<std::size_t>(column - first), ' ') + "X"
                                : "";
            EXPECT_EQ(rowText(row, first, MaxColumns + 1, true), expected);
        }
    }
}

// Every glyph as the code page table has it, each packed into a word with its length.
TEST(RowText, EveryCodeAsItsGlyph) {
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        ScreenRow row{};
        row[0].code = static_cast<std::uint8_t>(code);
        EXPECT_EQ(rowText(row, 1, 2, false), cp437Utf8(static_cast<std::uint8_t>(code)));
    }
}

// Rows are written four printable ASCII cells at a time where they can be: any code, at any
// place among such cells and under any colour, still comes out as its glyph.
TEST(RowText, EveryCodeAmongPrintableCellsAsItsGlyph) {
    const std::string_view printable = "A1 ~?.Zz!}";
    for (int code = 0; code < 256; ++code) {
        for (std::size_t at = 0; at < printable.size(); ++at) {
            SCOPED_TRACE(::testing::Message() << "code " << code << " at " << at);
            ScreenRow row = rowOf(printable);
            row[at].code = static_cast<std::uint8_t>(code);
            std::string expected;
            for (std::size_t i = 0; i < printable.size(); ++i) {
                row[i].color = static_cast<CellColor>(0xFF - 29 * i);
                expected += cp437Utf8(row[i].code);
            }
            EXPECT_EQ(rowText(row, 1, static_cast<int>(printable.size()) + 1, false), expected);
        }
    }
}

}  // namespace
}  // namespace brisalven

#include "platform/common/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace brisalven {
namespace {

// Decodes one UTF-8 character that must fill the whole text.
char32_t decodeWhole(std::string_view text) {
    // Where char is signed, a byte such as 0xC3 would be negative and pass for ASCII in the test
    // below.
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (text.size() == 1 && byte(0) < 0x80) return byte(0);
    if (text.size() == 2 && (byte(0) & 0xE0) == 0xC0 && (byte(1) & 0xC0) == 0x80) {
        // For example é, the bytes C3 A9: 3 shifted by 6, with 0x29, gives 0xE9.
        char32_t value = ((byte(0) & 0x1Fu) << 6) | (byte(1) & 0x3Fu);
        // A value that fits in one byte is an overlong form: C0 B1 would give 0x31 and is turned
        // down.
        return value >= 0x80 ? value : 0xFFFD;
    }
    if (text.size() == 3 && (byte(0) & 0xF0) == 0xE0 && (byte(1) & 0xC0) == 0x80 &&
        (byte(2) & 0xC0) == 0x80) {
        // For example █, the bytes E2 96 88: 0x2000, 0x580 and 8 give 0x2588.
        char32_t value = ((byte(0) & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
        return value >= 0x800 ? value : 0xFFFD;
    }
    return 0xFFFD;
}

TEST(Cp437, KnownGlyphs) {
    const struct {
        int code;
        const char* utf8;
    } cases[] = {
        {1, "☺"},   {2, "☻"},   {3, "♥"},   {7, "•"},   {8, "◘"},   {10, "◙"},  {13, "♪"},
        {27, "←"},  {31, "▼"},  {32, " "},  {65, "A"},  {126, "~"}, {127, "⌂"}, {128, "Ç"},
        {130, "é"}, {156, "£"}, {158, "₧"}, {171, "½"}, {176, "░"}, {179, "│"}, {186, "║"},
        {187, "╗"}, {188, "╝"}, {196, "─"}, {200, "╚"}, {201, "╔"}, {205, "═"}, {219, "█"},
        {224, "α"}, {225, "ß"}, {227, "π"}, {230, "µ"}, {237, "φ"}, {248, "°"}, {251, "√"},
        {253, "²"}, {254, "■"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp437Utf8(static_cast<std::uint8_t>(c.code)), c.utf8) << "code " << c.code;
    }
}

TEST(Cp437, EveryGlyphIsOneWellFormedPrintableCharacter) {
    std::set<char32_t> seen;
    for (int code = 0; code < 256; ++code) {
        auto glyph = cp437Utf8(static_cast<std::uint8_t>(code));
        char32_t codePoint = decodeWhole(glyph);
        EXPECT_EQ(codePoint, cp437CodePoint(static_cast<std::uint8_t>(code))) << "code " << code;
        // No C0 or C1 control, no DEL: a cell can never act on the terminal.
        EXPECT_FALSE(codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0))
            << "code " << code;
        // Code 0 shows as a blank like code 32, so it would count as a duplicate. The other 255
        // must differ, or a character could not be led back to one code.
        if (code != 0) {
            EXPECT_TRUE(seen.insert(codePoint).second) << "code " << code;
        }
    }
    EXPECT_EQ(cp437Utf8(0), " ");
    EXPECT_EQ(cp437CodePoint(255), U'\u00A0');
}

TEST(Cp437, TypedCharactersEnterAsTheirCode) {
    // Starts at 1 because the blank of code 0 comes back as 32.
    for (int code = 1; code < 256; ++code) {
        EXPECT_EQ(cp437CodeOf(cp437CodePoint(static_cast<std::uint8_t>(code))), code)
            << "code " << code;
    }
    EXPECT_EQ(cp437CodeOf(U' '), 32);
    EXPECT_EQ(cp437CodeOf(U'é'), 130);
    EXPECT_EQ(cp437CodeOf(U'ü'), 129);
    EXPECT_EQ(cp437CodeOf(U'½'), 171);
    EXPECT_EQ(cp437CodeOf(U'\u03B2'), 225);  // beta typed for sharp s
    // Greek mu and the ohm sign are taken for the characters they look like, codes 230 and 234.
    EXPECT_EQ(cp437CodeOf(U'\u03BC'), 230);
    EXPECT_EQ(cp437CodeOf(U'\u2126'), 234);
}

TEST(Cp437, CharactersItLacksAreRefused) {
    // U+0000 is refused although code 0 has a glyph: the lookup goes by the glyph's character, not
    // by the code's number.
    for (char32_t lacking : {U'€', U'œ', U'Ł', U'ł', U'ã', U'\u00A9', U'\u0000', U'\u001B',
                             U'\u007F', U'\u0085', U'\u4E2D', U'\U0001F600', U'\uFFFD'}) {
        EXPECT_FALSE(cp437CodeOf(lacking).has_value()) << static_cast<unsigned>(lacking);
    }
}

TEST(Cp437, AsciiStandInsArePrintableAndKeepAscii) {
    for (int code = 0; code < 256; ++code) {
        char standIn = cp437Ascii(static_cast<std::uint8_t>(code));
        EXPECT_TRUE(standIn >= 0x20 && standIn < 0x7F) << "code " << code;
        if (code >= 32 && code < 127) {
            EXPECT_EQ(standIn, code);
        }
    }
    const struct {
        int code;
        char standIn;
    } cases[] = {{0, ' '},   {130, 'e'}, {154, 'U'}, {179, '|'}, {186, '|'}, {196, '-'},
                 {201, '+'}, {205, '='}, {219, '#'}, {255, ' '}, {156, 'L'}, {241, '+'}};
    for (const auto& c : cases) {
        EXPECT_EQ(cp437Ascii(static_cast<std::uint8_t>(c.code)), c.standIn) << "code " << c.code;
    }
}

TEST(Cp437, ALineOfCodesIsItsGlyphsOneAfterAnother) {
    std::string every;
    // Built byte by byte, so that code 0 is part of the string and does not end it.
    for (int code = 0; code < 256; ++code) every += static_cast<char>(code);
    for (const std::string& line :
         std::vector<std::string>{every, "plain ASCII", "\x01" + every + "ab", ""}) {
        // Text already in the target must stay in front of what is appended.
        std::string glyphs = "kept ";
        for (const char code : line) glyphs += cp437Utf8(static_cast<std::uint8_t>(code));
        std::string appended = "kept ";
        appendCp437Utf8(appended, line);
        EXPECT_EQ(appended, glyphs);
    }
}

}  // namespace
}  // namespace brisalven

#include "platform/common/cp437.h"

#include <array>
#include <utility>

#include "runtime/byte_words.h"

namespace brisalven {
namespace {

// The four steps below fill every one of the 256 entries: 0 to 31, 32 to 126, 127 alone, and 128
// to 255.
constexpr std::array<char32_t, 256> CodePoints = [] {
    std::array<char32_t, 256> table{};
    constexpr char32_t low[32] = {
        0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  //
        0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
        0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  //
        0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    };
    // Holds the upper half only, so an index here is the code less 128: code 130 is high[2],
    // 0x00E9.
    constexpr char32_t high[128] = {
        0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128
        0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
        0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144
        0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
        0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160
        0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
        0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176
        0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
        0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192
        0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
        0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208
        0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
        0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224
        0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
        0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240
        0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
    };
    for (int code = 0; code < 32; ++code) table[code] = low[code];
    for (int code = 32; code < 127; ++code) table[code] = static_cast<char32_t>(code);
    table[127] = 0x2302;
    for (int code = 128; code < 256; ++code) table[code] = high[code - 128];
    return table;
}();

// Indexed by code; a space where the code is printable ASCII already.
constexpr std::string_view AsciiLow = " @@**+*.#o#><dd*><|!PS_|^v><L-^v";
// Eight rows of sixteen cover codes 128 to 255; the number beside each row is its first code.
constexpr std::string_view AsciiRows[8] = {
    "CueaaaaceeeiiiAA",  // 128
    "EaAooouuyOUcLYPf",  // 144
    "aiounNao?--%%!<>",  // 160
    ".:#|++++++|+++++",  // 176
    "++++-++++++++=++",  // 192
    "+++++++++++#_[]~",  // 208
    "aBGpSsutFOOd8fen",  // 224
    "=+><()/~o..vn2# ",  // 240
};
static_assert(AsciiLow.size() == 32);
// A row one character short would still compile, and cp437Ascii would then read past its end.
static_assert([] {
    for (std::string_view row : AsciiRows) {
        if (row.size() != 16) return false;
    }
    return true;
}());

// Takes code points up to 0xFFFF, as three bytes are the most a glyph has room for.
constexpr Cp437Glyph encode(char32_t codePoint) {
    Cp437Glyph glyph{};
    std::size_t length = 0;
    auto put = [&](unsigned value) { glyph.bytes[length++] = static_cast<char>(value); };
    if (codePoint < 0x80) {
        put(codePoint);
    } else if (codePoint < 0x800) {
        // Two bytes: 0x00E9 gives C3 A9, its top bits 3 in the first and its low six bits 0x29 in
        // the second.
        put(0xC0 | (codePoint >> 6));
        put(0x80 | (codePoint & 0x3F));
    } else {
        // Three bytes: 0x2302 gives E2 8C 82.
        put(0xE0 | (codePoint >> 12));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    }
    // The count takes the fourth byte, so a three-byte glyph has no terminating null and must be
    // read by its length.
    glyph.bytes[Cp437GlyphLength] = static_cast<char>(length);
    return glyph;
}

constexpr std::pair<char32_t, std::uint8_t> LookAlikes[] = {
    {0x03B2, 225},  // Greek small beta: sharp s
    {0x03BC, 230},  // Greek small mu: micro sign
    {0x2126, 234},  // ohm sign: omega
};

}  // namespace

// The header's extern declaration gives this table external linkage, which a constexpr variable
// would otherwise lack.
constexpr std::array<Cp437Glyph, 256> Cp437Glyphs = [] {
    std::array<Cp437Glyph, 256> table{};
    for (int code = 0; code < 256; ++code) table[code] = encode(CodePoints[code]);
    return table;
}();

char32_t cp437CodePoint(std::uint8_t code) {
    return CodePoints[code];
}

std::string_view cp437Utf8(std::uint8_t code) {
    const Cp437Glyph& glyph = Cp437Glyphs[code];
    return {glyph.bytes, static_cast<std::size_t>(glyph.bytes[Cp437GlyphLength])};
}

// The codes 41 82 42 (hexadecimal) append "A", then the two bytes of é, then "B". The run of plain
// characters may be empty, as between two accented letters.
void appendCp437Utf8(std::string& out, std::string_view codes) {
    std::size_t at = 0;
    while (at < codes.size()) {
        // Printable ASCII is its own glyph: a run of it is taken at once.
        const std::size_t plain = printableAsciiEnd(codes, at);
        out.append(codes.substr(at, plain - at));
        // The run reached the end, so there is no code at `plain` to read.
        if (plain == codes.size()) break;
        out += cp437Utf8(static_cast<std::uint8_t>(codes[plain]));
        at = plain + 1;
    }
}

char cp437Ascii(std::uint8_t code) {
    if (code < 32) return AsciiLow[code];
    if (code < 127) return static_cast<char>(code);
    if (code == 127) return '^';
    // Code 130 is 2 past 128: row 0, place 2, the "e" that stands in for é.
    return AsciiRows[(code - 128) / 16][(code - 128) % 16];
}

// Control characters such as 0x0D are no glyph's code point, so they give nothing here.
std::optional<std::uint8_t> cp437CodeOf(char32_t codePoint) {
    if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<std::uint8_t>(codePoint);
    // Code 0's glyph is the space, which types as code 32 above.
    for (int code = 1; code < 256; ++code) {
        if (CodePoints[code] == codePoint) return static_cast<std::uint8_t>(code);
    }
    // Tried only after the whole table, so a character with a glyph of its own keeps its own code.
    for (auto [lookAlike, code] : LookAlikes) {
        if (lookAlike == codePoint) return code;
    }
    return std::nullopt;
}

}  // namespace brisalven

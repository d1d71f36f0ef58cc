/*
 * Checks decodeUtf8 against a table of byte strings, comparing kind and length, and the code point
 * of complete characters.
 */
#include "console/utf8.h"

#include <gtest/gtest.h>

#include <string_view>

namespace brisalven {
namespace {

TEST(DecodeUtf8, CompleteIncompleteAndInvalid) {
    using Kind = Utf8Character::Kind;
    // The length counts the bytes accepted before the decoder stopped. For E2 82 41 it is 2, since
    // 41 cannot continue the character; a bad first byte gives 0. E0 80 80 gives 1 because the
    // second byte after E0 must be at least A0.
    const struct {
        std::string_view bytes;
        Kind kind;
        char32_t codePoint;
        std::size_t length;
    } cases[] = {
        {"A", Kind::Complete, U'A', 1},
        {"\xc3\xa9x", Kind::Complete, U'é', 2},
        {"\xe2\x82\xac", Kind::Complete, U'€', 3},
        {"\xf0\x9f\x98\x80", Kind::Complete, U'\U0001F600', 4},
        {"\xf4\x8f\xbf\xbf", Kind::Complete, U'\U0010FFFF', 4},
        {"", Kind::Incomplete, 0, 0},
        {"\xc3", Kind::Incomplete, 0, 1},
        {"\xe2\x82", Kind::Incomplete, 0, 2},
        {"\xff", Kind::Invalid, 0, 0},
        {"\x80", Kind::Invalid, 0, 0},
        {"\xc0\xaf", Kind::Invalid, 0, 0},  // overlong
        {"\xc3\x41", Kind::Invalid, 0, 1},
        {"\xe0\x80\x80", Kind::Invalid, 0, 1},      // overlong
        {"\xed\xa0\x80", Kind::Invalid, 0, 1},      // a surrogate
        {"\xf4\x90\x80\x80", Kind::Invalid, 0, 1},  // beyond U+10FFFF
        {"\xe2\x82\x41", Kind::Invalid, 0, 2},
    };
    for (const auto& c : cases) {
        const Utf8Character got =
            decodeUtf8(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(got.kind, c.kind) << testing::PrintToString(c.bytes);
        EXPECT_EQ(got.length, c.length) << testing::PrintToString(c.bytes);
        // Other kinds carry no character, so the 0 in their rows is not compared.
        if (c.kind == Kind::Complete) {
            EXPECT_EQ(got.codePoint, c.codePoint);
        }
    }
}

}  // namespace
}  // namespace brisalven

#include "console/utf8.h"

namespace brisalven {

namespace {

// The length of the character a lead byte starts, and the range its second byte must lie in
// (which rules out overlong forms, surrogates and code points above U+10FFFF); length 0 when
// the byte cannot start one.
struct LeadByte {
    std::size_t length;
    std::uint8_t secondLow, secondHigh;
};

LeadByte classify(std::uint8_t b) {
    if (b < 0x80) return {1, 0, 0};
    if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
    if (b == 0xE0) return {3, 0xA0, 0xBF};
    if (b == 0xED) return {3, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
    if (b == 0xF0) return {4, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
    if (b == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

}  // namespace

Utf8Character decodeUtf8(const std::uint8_t* bytes, std::size_t size) {
    using Kind = Utf8Character::Kind;
    if (size == 0) return {Kind::Incomplete, 0, 0};
    const LeadByte form = classify(bytes[0]);
    if (form.length == 0) return {Kind::Invalid, 0, 0};
    std::size_t valid = 1;
    while (valid < form.length && valid < size) {
        const std::uint8_t b = bytes[valid];
        const bool fits = valid == 1 && form.length > 1
                              ? (b >= form.secondLow && b <= form.secondHigh)
                              : (b & 0xC0) == 0x80;
        if (!fits) return {Kind::Invalid, 0, valid};
        ++valid;
    }
    if (valid < form.length) return {Kind::Incomplete, 0, valid};
    char32_t codePoint = form.length == 1 ? bytes[0] : bytes[0] & (0x7F >> form.length);
    for (std::size_t i = 1; i < form.length; ++i) codePoint = (codePoint << 6) | (bytes[i] & 0x3F);
    return {Kind::Complete, codePoint, form.length};
}

}  // namespace brisalven

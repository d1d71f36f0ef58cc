#pragma once

#include <cstddef>
#include <cstdint>

namespace brisalven {

// The first character of some UTF-8 bytes. Overlong forms, surrogates and code points above
// U+10FFFF are invalid; so is a byte that cannot start a character.
struct Utf8Character {
    enum class Kind {
        Complete,    // codePoint, from `length` bytes
        Incomplete,  // the bytes so far fit, and more are needed
        Invalid,     // the first byte starts no character, or the one at `length` does not fit
    };
    Kind kind = Kind::Invalid;
    char32_t codePoint = 0;
    std::size_t length = 0;
};

Utf8Character decodeUtf8(const std::uint8_t* bytes, std::size_t size);

}  // namespace brisalven

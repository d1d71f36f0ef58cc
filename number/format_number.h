#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "number/single.h"

namespace brisalven {

// The text of a number on the screen: a sign character (blank or "-") and at most 12 more.
std::string formatNumber(Single value);

inline constexpr std::size_t MaxNumberText = 13;
// The room formatNumberInto writes in: the text, and behind it what its copies of whole words
// leave there.
inline constexpr std::size_t NumberTextRoom = 16;

// The same text written at `out`, which has room for NumberTextRoom characters; returns the end
// of the text. For callers that put many numbers in one line, without a string for each.
char* formatNumberInto(Single value, char* out);

// |value| * 10^power, as the whole number `digits` (8 or 9 decimal digits) that the printed
// digits are taken from. The product with the power of ten is shortened, so `digits` may be one
// unit away from the exactly rounded product.
struct ScaledDigits {
    std::uint32_t digits = 0;
    int power = 0;
};

// For a non-zero value.
ScaledDigits shortenedProduct(Single value);

}  // namespace brisalven

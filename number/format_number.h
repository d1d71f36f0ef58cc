#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "number/single.h"

namespace brisalven {

// The text of a number on the screen: a sign character (blank or "-") and at most 12 more.
std::string formatNumber(Single value);

// How the text is spelled: as on the screen, or in the form that JSON and CSV read, the same
// digits without the sign's blank, with a 0 before a leading point and "e" for the exponent
// ("0.125", "-0.5", "1.234568e+07").
enum class NumberSpelling { Screen, Machine };

// The room formatNumberInto writes in: the text (at most 13 characters), and behind it what its
// copies of whole words leave there.
inline constexpr std::size_t NumberTextRoom = 17;

// The text written at `out`, which has room for NumberTextRoom characters; returns the end of
// the text. For callers that put many numbers in one line, without a string for each.
char* formatNumberInto(Single value, char* out, NumberSpelling spelling = NumberSpelling::Screen);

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

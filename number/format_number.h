#pragma once

#include <cstdint>
#include <string>

#include "number/single.h"

namespace brisalven {

// The text of a number on the screen: a sign character (blank or "-") and at most 12 more.
std::string formatNumber(Single value);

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

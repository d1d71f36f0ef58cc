#pragma once

// The sum of Singles by exact integers, rounded once, ties to even: an oracle that shares no
// code with number/exact_sum.

#include <optional>
#include <vector>

#include "number/exact_integer.h"
#include "number/single.h"

namespace brisalven::testing {

// The nearest Single to the exact sum, nothing where it reaches 2^127.
inline std::optional<Single> exactlyRoundedSum(const std::vector<Single>& values) {
    // In units of 2^-151, the smallest step of any Single: significand * 2^(exponent + 127).
    ExactInteger positive, negative;
    for (const Single x : values) {
        if (isZero(x)) continue;
        const ExactInteger term = ExactInteger(x.significand()).shiftedLeft(x.exponent() + 127);
        if (x.isNegative()) {
            negative = negative + term;
        } else {
            positive = positive + term;
        }
    }
    const bool isNegative = positive < negative;
    const ExactInteger magnitude = isNegative ? negative - positive : positive - negative;
    const int width = magnitude.bitLength();
    if (width == 0) return Single{};
    int dropped = std::max(0, width - 24);
    const ExactInteger unit = ExactInteger(1).shiftedLeft(dropped);
    ExactInteger significand = magnitude / unit;
    if (dropped > 0) {
        const ExactInteger rest = magnitude - significand * unit;
        const ExactInteger half = ExactInteger(1).shiftedLeft(dropped - 1);
        if (half < rest || (rest == half && (significand.low64() & 1) != 0))
            significand = significand + 1;
    }
    std::uint64_t bits = significand.low64();
    if (bits == (std::uint64_t{1} << 24)) {
        bits >>= 1;
        ++dropped;
    }
    // The value lies in [2^(exponent-1), 2^exponent).
    const int exponent = std::bit_width(bits) + dropped - 151;
    if (exponent > 127) return std::nullopt;
    if (exponent < -127) return Single{};
    return Single::fromParts(
        isNegative, static_cast<std::uint32_t>(bits << (24 - std::bit_width(bits))), exponent);
}

}  // namespace brisalven::testing

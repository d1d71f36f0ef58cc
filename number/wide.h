#pragma once

#include <bit>
#include <cstdint>

#include "number/single.h"
#include "runtime/run_time_error.h"

namespace brisalven {

// The intermediate of numeric entry for numbers that need more than 24 bits: the sign and the
// binary exponent of a Single with a 56-bit significand. The value is
// significand * 2^(exponent - 56) with the significand in [2^55, 2^56), so that it lies in
// [2^(exponent-1), 2^exponent); zero has significand 0.
struct Wide {
    bool negative = false;
    std::uint64_t significand = 0;
    int exponent = 0;
    friend constexpr bool operator==(const Wide&, const Wide&) = default;
};

inline constexpr int WideBits = 56;

__extension__ using UInt128 = unsigned __int128;

namespace wide_detail {

constexpr int bitLength(UInt128 x) {
    auto high = static_cast<std::uint64_t>(x >> 64);
    return high != 0 ? 128 - std::countl_zero(high)
                     : 64 - std::countl_zero(static_cast<std::uint64_t>(x));
}
constexpr int bitLength(std::uint64_t x) {
    return std::bit_width(x);
}

}  // namespace wide_detail

// magnitude * 2^scale rounded to 56 bits, ties to even; `sticky` tells that something non-zero
// lies below the magnitude. Below 2^-128 the result is zero, at 2^127 or more Overflow. The one
// rounding of a Wide: every operation on Wide values and the tables of powers end in it. In 64
// bits where the magnitude fits, which spares the 128-bit shifts.
template <typename Magnitude>
constexpr Wide roundToWide(bool negative, Magnitude magnitude, bool sticky, int scale) {
    if (magnitude == 0) return {};
    int length = wide_detail::bitLength(magnitude);
    int exponent = length + scale;
    if (exponent < -127) return {};
    int drop = length - WideBits;
    std::uint64_t significand = 0;
    bool half = false;
    if (drop <= 0) {
        significand = static_cast<std::uint64_t>(magnitude) << -drop;
    } else {
        significand = static_cast<std::uint64_t>(magnitude >> drop);
        half = ((magnitude >> (drop - 1)) & 1) != 0;
        // Without a branch: the bits fall as they may, and a guess would often be wrong.
        sticky = sticky | ((magnitude & ((Magnitude{1} << (drop - 1)) - 1)) != 0);
    }
    significand += static_cast<std::uint64_t>(half & (sticky | ((significand & 1) != 0)));
    if (significand >> WideBits) {
        significand >>= 1;
        ++exponent;
    }
    if (exponent > 127) raiseError(ErrorCode::Overflow);
    return {negative, significand, exponent};
}

// The Wide nearest to an integer, ties to even: exact up to 2^56.
Wide wideFromInteger(std::uint64_t magnitude);
// The product and the quotient of two non-zero Wide values, rounded to 56 bits; below 2^-128 the
// result is zero, at 2^127 or more it raises Overflow.
Wide multiplyWide(const Wide& a, const Wide& b);
Wide divideWide(const Wide& dividend, const Wide& divisor);
// The Single nearest to a Wide, every bit below the 24th counted.
Single singleFromWide(const Wide& x);

}  // namespace brisalven

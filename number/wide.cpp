/*
 * Forms each Wide result as an integer and a scale, and leaves the one rounding to roundToWide, or
 * to roundToSingle for a Single.
 */
#include "number/wide.h"

namespace brisalven {

Wide wideFromInteger(std::uint64_t magnitude) {
    return roundToWide(false, magnitude, false, 0);
}

Wide multiplyWide(const Wide& a, const Wide& b) {
    UInt128 product = UInt128{a.significand} * b.significand;
    return roundToWide(a.negative != b.negative, product, false,
                       a.exponent + b.exponent - 2 * WideBits);
}

Wide divideWide(const Wide& dividend, const Wide& divisor) {
    // Two bits more than the quotient needs, so that the half bit is exact.
    constexpr int ExtraBits = 2;
    // The numerator takes at most 56 + 58 = 114 bits; the quotient has 58 or 59, so the remainder
    // lies below the half bit.
    UInt128 numerator = UInt128{dividend.significand} << (WideBits + ExtraBits);
    UInt128 quotient = numerator / divisor.significand;
    bool sticky = numerator % divisor.significand != 0;
    return roundToWide(dividend.negative != divisor.negative, quotient, sticky,
                       dividend.exponent - divisor.exponent - WideBits - ExtraBits);
}

Single singleFromWide(const Wide& x) {
    // Rounding up to 24 bits can still reach 2^127 and raise Overflow.
    return roundToSingle(x.negative, x.significand, x.exponent - WideBits);
}

}  // namespace brisalven

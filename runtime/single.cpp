/*
 * Does arithmetic on 24-bit floating-point values in double: results computed there go through
 * roundFromDouble, which rounds them, turns tiny ones into zero and raises Overflow.
 */
#include "runtime/single.h"

#include <bit>
#include <cmath>

namespace brisalven {

namespace {

constexpr double TwoTo127 = 0x1p127;
constexpr double TwoToMinus128 = 0x1p-128;

}  // namespace

// Rounds an exact (or harmlessly pre-rounded) double to 24 significant bits.
Single roundFromDouble(double exact, ErrorPlace place) {
    Single s;
    if (std::fabs(exact) < TwoToMinus128) return s;
    std::uint64_t bits = std::bit_cast<std::uint64_t>(exact);
    // Adds just under half the range of the 29 dropped bits, plus one if the last kept bit is odd,
    // so ties go to even: a remainder of 0x10000000 carries only from an odd bit. A carry out of
    // the significand raises the exponent, hence the range check after rounding.
    bits += 0x0FFFFFFFu + ((bits >> 29) & 1u);
    bits &= ~std::uint64_t{0x1FFFFFFF};
    double rounded = std::bit_cast<double>(bits);
    if (std::fabs(rounded) >= TwoTo127) raiseError(ErrorCode::Overflow, place);
    s.value_ = rounded;
    return s;
}

bool Single::isNegative() const noexcept {
    return value_ < 0;
}

std::uint32_t Single::significand() const noexcept {
    int e = 0;
    double f = std::frexp(std::fabs(value_), &e);
    return static_cast<std::uint32_t>(std::ldexp(f, 24));
}

int Single::exponent() const noexcept {
    int e = 0;
    std::frexp(value_, &e);
    return e;
}

Single roundToSingle(bool negative, std::uint64_t magnitude, int scale, ErrorPlace place) {
    if (magnitude == 0) return Single{};
    // Keep 24 bits plus a sticky bit so that one more rounding in double is exact.
    int shift = 0;
    while ((magnitude >> shift) >= (std::uint64_t{1} << 40)) ++shift;
    std::uint64_t kept = magnitude >> shift;
    // A dropped 1 bit sets the lowest kept bit, so a value just above a tie is not rounded as a
    // tie.
    if (shift > 0 && (magnitude & ((std::uint64_t{1} << shift) - 1)) != 0) kept |= 1;
    double value = std::ldexp(static_cast<double>(kept), scale + shift);
    return roundFromDouble(negative ? -value : value, place);
}

Single add(Single a, Single b, ErrorPlace place) {
    // Zero must be handled first: its exponent reads as 0, like that of 0.5, and would mislead the
    // gap tests below.
    if (isZero(a)) return b;
    if (isZero(b)) return a;
    int ea = a.exponent();
    int eb = b.exponent();
    if (ea - eb > 24) return a;
    if (eb - ea > 24) return b;
    return roundFromDouble(a.toDouble() + b.toDouble(), place);
}

Single multiply(Single a, Single b, ErrorPlace place) {
    return roundFromDouble(a.toDouble() * b.toDouble(), place);
}

Single divide(Single dividend, Single divisor, ErrorPlace place) {
    if (isZero(divisor)) raiseError(ErrorCode::DivisionByZero, place);
    // The double quotient is already rounded, but 53 bits are at least 2 * 24 + 2, so rounding
    // again still gives the nearest 24-bit value.
    return roundFromDouble(dividend.toDouble() / divisor.toDouble(), place);
}

Single scaleByPowerOfTwo(Single x, std::uint8_t count, ErrorPlace place) {
    return roundFromDouble(std::ldexp(x.toDouble(), count), place);
}

std::strong_ordering compare(Single a, Single b) noexcept {
    double x = a.toDouble();
    double y = b.toDouble();
    if (x < y) return std::strong_ordering::less;
    if (x > y) return std::strong_ordering::greater;
    return std::strong_ordering::equal;
}

}  // namespace brisalven

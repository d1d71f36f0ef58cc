/*
 * Computes on Single values in integers and converts them to and from four bytes. Add, multiply
 * and divide split their operands into sign, significand and exponent, and roundToSingle rounds
 * the 64-bit result once. Zeros are settled first, because significand() sets a leading one even
 * for them.
 */
#include "number/single.h"

#include <bit>
#include <utility>

namespace brisalven {

namespace {

constexpr int SignificandBits = SingleSignificandBits;
constexpr int MaxExponent = SingleMaxExponent;

}  // namespace

Single addBySignificands(Single a, Single b, ErrorPlace place) {
    if (isZero(a)) return isZero(b) ? Single{} : b;
    if (isZero(b)) return a;
    if (a.exponent() < b.exponent()) std::swap(a, b);
    int difference = a.exponent() - b.exponent();
    // The addition shortcut: an addend 25 or more binades down leaves the other unchanged.
    if (difference > SignificandBits) return a;
    // At most 24 + 24 bits, counted like smaller in units of b's last place.
    std::uint64_t larger = std::uint64_t{a.significand()} << difference;
    std::uint64_t smaller = b.significand();
    int scale = b.exponent() - SignificandBits;
    if (a.isNegative() == b.isNegative())
        return roundToSingle(a.isNegative(), larger + smaller, scale, place);
    // With opposite signs, b can outweigh a only when the exponents are equal; equal magnitudes
    // leave 0, which roundToSingle turns into zero.
    if (larger >= smaller) return roundToSingle(a.isNegative(), larger - smaller, scale, place);
    return roundToSingle(b.isNegative(), smaller - larger, scale, place);
}

Single multiplyBySignificands(Single a, Single b, ErrorPlace place) {
    if (isZero(a) || isZero(b)) return Single{};
    std::uint64_t product = std::uint64_t{a.significand()} * b.significand();
    return roundToSingle(a.isNegative() != b.isNegative(), product,
                         a.exponent() + b.exponent() - 2 * SignificandBits, place);
}

Single divideBySignificands(Single dividend, Single divisor, ErrorPlace place) {
    if (isZero(divisor)) raiseError(ErrorCode::DivisionByZero, place);
    if (isZero(dividend)) return Single{};
    // 40 bits of quotient and more, and a sticky bit for a non-zero remainder, settle the
    // rounding of a 24-bit result exactly.
    constexpr int QuotientShift = 40;
    // The shift just fits: 24 + 40 = 64 bits. The quotient has 40 or 41 bits, so the sticky bit is
    // among those rounded off.
    std::uint64_t numerator = std::uint64_t{dividend.significand()} << QuotientShift;
    std::uint64_t quotient = numerator / divisor.significand();
    if (numerator % divisor.significand() != 0) quotient |= 1;
    return roundToSingle(dividend.isNegative() != divisor.isNegative(), quotient,
                         dividend.exponent() - divisor.exponent() - QuotientShift, place);
}

Single scaleByPowerOfTwo(Single x, std::uint8_t count, ErrorPlace place) {
    if (isZero(x)) return Single{};
    // The exponent never falls, so only the top needs a test: 2^-128, of exponent -127, takes a
    // count of 254 but overflows at 255.
    int exponent = x.exponent() + count;
    if (exponent > MaxExponent) raiseError(ErrorCode::Overflow, place);
    return Single::fromParts(x.isNegative(), x.significand(), exponent);
}

std::array<std::uint8_t, 4> Single::toBytes() const noexcept {
    if (isZero(*this)) return {0, 0, 0, 0};
    std::uint32_t fraction = significand() & FractionMask;
    // Exponents -127 to 127 are stored as 1 to 255, which leaves 0 for zero; -1.5 becomes 0, 0,
    // 0xC0, 129.
    return {static_cast<std::uint8_t>(fraction), static_cast<std::uint8_t>(fraction >> 8),
            static_cast<std::uint8_t>((fraction >> 16) | (isNegative() ? 0x80u : 0u)),
            static_cast<std::uint8_t>(exponent() + 128)};
}

Single Single::fromBytes(std::array<std::uint8_t, 4> bytes) noexcept {
    // Byte 3 alone decides zero, whatever the others hold.
    if (bytes[3] == 0) return Single{};
    std::uint32_t fraction =
        bytes[0] | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2] & 0x7Fu} << 16;
    return fromParts((bytes[2] & 0x80u) != 0, fraction | (1u << FractionBits), bytes[3] - 128);
}

}  // namespace brisalven

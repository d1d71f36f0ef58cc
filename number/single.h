#pragma once

#include <array>
#include <bit>
#include <compare>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "runtime/bit_cast.h"
#include "runtime/run_time_error.h"

namespace brisalven {

static_assert(std::numeric_limits<float>::is_iec559, "Single is kept in IEEE binary32 patterns");

// The program's one number type: a binary floating-point value with a 24-bit significand.
// Non-zero magnitudes run from 2^-128 to (1 - 2^-24) * 2^127, all with full 24 bits; there is
// one zero, without sign, and no infinity or NaN. Every operation rounds to nearest, ties to
// even; a result that rounds to 2^127 or more raises Overflow, one below 2^-128 becomes zero.
//
// Representation: one binary32 float, which toDouble and isZero read as it stands. Every value
// of magnitude 2^-126 or more is the float itself, and zero is a float zero of either sign (no
// observer can tell the two apart). The two binades below 2^-126, which binary32 cannot hold
// with 24 bits, are kept in the float's otherwise unused top bit patterns: [2^-128, 2^-127)
// with exponent field 254 and [2^-127, 2^-126) with field 255 (infinity and NaN patterns), the
// 23 stored significand bits unchanged. The arithmetic works on the significands and
// exponents, never on the float.
class Single {
  public:
    constexpr Single() noexcept = default;  // zero

    // (-1)^negative * significand * 2^(exponent - 24), where significand lies in [2^23, 2^24)
    // and exponent in [-127, 127]: the value lies in [2^(exponent-1), 2^exponent).
    static constexpr Single fromParts(bool negative, std::uint32_t significand, int exponent) {
        std::uint32_t field = exponent >= MinFloatExponent
                                  ? static_cast<std::uint32_t>(exponent + ExponentFieldBias)
                                  : static_cast<std::uint32_t>(exponent + TinyExponentFieldBias);
        return Single{bit_cast<float>((negative ? SignBit : 0u) | field << FractionBits |
                                           (significand & FractionMask))};
    }

    // A whole number, rounded to nearest: exact for magnitudes up to 2^24.
    static constexpr Single fromInteger(std::int32_t n) { return Single{static_cast<float>(n)}; }

    // The parts of a non-zero value, as fromParts takes them (zero counts as not negative).
    constexpr bool isNegative() const noexcept { return (bits() & SignBit) != 0 && !isZero(*this); }
    constexpr std::uint32_t significand() const noexcept {
        return (bits() & FractionMask) | (1u << FractionBits);
    }
    constexpr int exponent() const noexcept {
        int field = static_cast<int>((bits() & ~SignBit) >> FractionBits);
        return isTiny() ? field - TinyExponentFieldBias : field - ExponentFieldBias;
    }

    // The exact value.
    constexpr double toDouble() const noexcept {
        if (isZero(*this)) return 0.0;
        if (!isTiny()) return static_cast<double>(value_);
        std::uint64_t doubleBits = std::uint64_t{bits() & SignBit} << 32 |
                                   std::uint64_t(exponent() - 1 + 1023) << 52 |
                                   std::uint64_t{bits() & FractionMask} << 29;
        return bit_cast<double>(doubleBits);
    }

    // The four-byte storage form: bytes 0 to 2 the significand below its leading one, with the
    // sign in the top bit of byte 2; byte 3 the exponent + 128, or 0 for zero.
    std::array<std::uint8_t, 4> toBytes() const noexcept;
    static Single fromBytes(std::array<std::uint8_t, 4> bytes) noexcept;

    friend constexpr bool isZero(Single x) noexcept { return x.value_ == 0.0f; }

  private:
    static constexpr std::uint32_t SignBit = 0x8000'0000u;
    static constexpr int FractionBits = 23;
    static constexpr std::uint32_t FractionMask = (1u << FractionBits) - 1;
    static constexpr int ExponentFieldBias = 126;  // exponent k in [-125, 127] -> field k + 126
    static constexpr int MinFloatExponent = -125;
    static constexpr int TinyExponentFieldBias = 381;  // k = -127 -> field 254, k = -126 -> 255
    static constexpr std::uint32_t TinyFieldsMask = 0x7F00'0000u;  // all set only in 254 and 255

    constexpr explicit Single(float value) noexcept : value_(value) {}
    constexpr std::uint32_t bits() const noexcept { return bit_cast<std::uint32_t>(value_); }
    constexpr bool isTiny() const noexcept { return (bits() & TinyFieldsMask) == TinyFieldsMask; }

    float value_ = 0.0f;
};

static_assert(sizeof(Single) == 4 && std::is_trivially_copyable_v<Single>,
              "a Single is its four bytes, copied as they are");

inline constexpr int SingleSignificandBits = 24;
inline constexpr int SingleMinExponent = -127;
inline constexpr int SingleMaxExponent = 127;

// The nearest Single to magnitude * 2^scale, signed, every bit of magnitude counted: the one
// rounding rule of the program. Raises Overflow when the rounded magnitude reaches 2^127; a
// value below 2^-128 is zero. Inline, so that a caller whose magnitude has a known width pays
// for no more than it needs.
inline Single roundToSingle(bool negative, std::uint64_t magnitude, int scale,
                            ErrorPlace place = {}) {
    if (magnitude == 0) return Single{};
    int width = std::bit_width(magnitude);
    // The value lies in [2^(exponent-1), 2^exponent); counted wide so no scale can wrap it.
    long long exponent = static_cast<long long>(width) + scale;
    if (exponent < SingleMinExponent) return Single{};
    if (exponent > SingleMaxExponent) [[unlikely]]
        raiseError(ErrorCode::Overflow, place);
    std::uint64_t significand = 0;
    if (width <= SingleSignificandBits) {
        significand = magnitude << (SingleSignificandBits - width);
    } else {
        int dropped = width - SingleSignificandBits;
        significand = magnitude >> dropped;
        std::uint64_t rest = magnitude & ((std::uint64_t{1} << dropped) - 1);
        std::uint64_t half = std::uint64_t{1} << (dropped - 1);
        // Without a branch: the dropped bits are as good as random, so a guess would often miss.
        significand +=
            static_cast<std::uint64_t>((rest > half) | ((rest == half) & (significand & 1)));
        if (significand == std::uint64_t{1} << SingleSignificandBits) [[unlikely]] {
            significand >>= 1;
            ++exponent;
            if (exponent > SingleMaxExponent) raiseError(ErrorCode::Overflow, place);
        }
    }
    return Single::fromParts(negative, static_cast<std::uint32_t>(significand),
                             static_cast<int>(exponent));
}

// The sum, the product and the quotient, each from the significands and exponents and rounded
// once by roundToSingle. Division by zero (any dividend, zero included) raises DivisionByZero
// before anything else.
Single add(Single a, Single b, ErrorPlace place = {});
Single multiply(Single a, Single b, ErrorPlace place = {});
Single divide(Single dividend, Single divisor, ErrorPlace place = {});

// x * 2^count, exact; Overflow when the magnitude would reach 2^127.
Single scaleByPowerOfTwo(Single x, std::uint8_t count, ErrorPlace place = {});

inline std::strong_ordering compare(Single a, Single b) noexcept {
    double x = a.toDouble();
    double y = b.toDouble();
    if (x < y) return std::strong_ordering::less;
    if (x > y) return std::strong_ordering::greater;
    return std::strong_ordering::equal;
}
inline bool operator==(Single a, Single b) noexcept {
    return compare(a, b) == 0;
}

}  // namespace brisalven

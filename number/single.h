#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "runtime/bit_cast.h"
#include "runtime/run_time_error.h"

namespace brisalven {

static_assert(std::numeric_limits<float>::is_iec559, "Single computes with IEEE binary32");

// The program's one number type: a binary floating-point value with a 24-bit significand.
// Non-zero magnitudes run from 2^-128 to (1 - 2^-24) * 2^127, all with full 24 bits; there is
// one zero, without sign, and no infinity or NaN. Every operation rounds to nearest, ties to
// even; a result that rounds to 2^127 or more raises Overflow, one below 2^-128 becomes zero.
//
// Representation: one binary32 float, so that add, multiply and divide are the hardware
// operation whenever that gives the right answer, which is nearly always. Every value of
// magnitude 2^-126 or more is the float itself, and zero is a float zero of either sign (no
// observer can tell the two apart). The two binades below 2^-126, which binary32 cannot hold
// with 24 bits, are kept in the float's otherwise unused top bit patterns: [2^-128, 2^-127)
// with exponent field 254 and [2^-127, 2^-126) with field 255 (infinity and NaN patterns),
// the 23 stored significand bits unchanged. Such a "tiny" float has magnitude 2^127 or more
// or is a NaN, so the same test that keeps overflows off the hardware path keeps it off too.
// The hardware path needs the default floating-point environment: round to nearest, results
// below 2^-126 not flushed to zero (so no -ffast-math).
class Single {
  public:
    constexpr Single() noexcept = default;  // zero

    // (-1)^negative * significand * 2^(exponent - 24), where significand lies in [2^23, 2^24)
    // and exponent in [-127, 127]: the value lies in [2^(exponent-1), 2^exponent).
    static constexpr Single fromParts(bool negative, std::uint32_t significand, int exponent) {
        std::uint32_t field = exponent >= MinHardwareExponent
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
    friend struct SingleHardware;

    static constexpr std::uint32_t SignBit = 0x8000'0000u;
    static constexpr int FractionBits = 23;
    static constexpr std::uint32_t FractionMask = (1u << FractionBits) - 1;
    static constexpr int ExponentFieldBias = 126;  // exponent k in [-125, 127] -> field k + 126
    static constexpr int MinHardwareExponent = -125;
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

// The operations on the significands and exponents, exact in every case; add, multiply and
// divide fall back on them whenever the hardware result cannot be taken as it stands (rarely,
// hence cold: the callers' common path falls through).
[[gnu::cold]] Single addBySignificands(Single a, Single b, ErrorPlace place = {});
[[gnu::cold]] Single multiplyBySignificands(Single a, Single b, ErrorPlace place = {});
[[gnu::cold]] Single divideBySignificands(Single dividend, Single divisor, ErrorPlace place = {});

// The hardware path of add, multiply and divide; not for use elsewhere. Its tests branch on the
// operands and on the result but never feed the result, so a chain of operations runs at the speed
// of the float operations themselves. Each test that moves a value from the floating-point
// registers to the integer ones costs more than a few more float operations, so the sum's and
// the product's tests make do with one move each.
struct SingleHardware {
    static constexpr float value(Single x) noexcept { return x.value_; }
    static constexpr Single make(float x) noexcept { return Single{x}; }
    // The magnitude's bits doubled: the sign dropped without a mask.
    static std::uint32_t magnitudeTimesTwo(float r) noexcept {
        return bit_cast<std::uint32_t>(r) << 1;
    }

    // A sum as Single forms it: of magnitude from 2^-126 (binary32 rounds as Single does there,
    // and no tiny value or zero comes out) and below 2^103, without all 23 stored fraction bits
    // set. The bound above keeps off every sum with a tiny addend too, so the addends need no
    // test of their own: one of field 255 makes the sum an infinity or a NaN; one of field 254
    // (a finite float from 2^127) and an addend below 2^126 keep more than 2^126, and from 2^126
    // both are multiples of 2^103, so their sum is zero or at least 2^103. Where the addition
    // shortcut keeps a power of two, binary32 gives the value just below it, whose fraction bits
    // are all ones; any other such sum, a zero sum and one from 2^103 take the exact path.
    static bool isSum(float r) noexcept {
        return magnitudeTimesTwo(r) - (MagnitudeTwoToMinus126 << 1) <
                   (MagnitudeTwoTo103 - MagnitudeTwoToMinus126) << 1 &&
               ((bit_cast<std::uint32_t>(r) + 1) & Single::FractionMask) != 0;
    }

    // A dividend and divisor the hardware may divide, as far as isResult does not already
    // tell: no tiny value of field 254 (a finite float of magnitude 2^127 or more). A tiny value
    // of field 255 is an infinity or a NaN, which makes the quotient one too, and isResult
    // rejects both. One compare on the larger magnitude; when maxss passes a NaN on instead of
    // it, the quotient is NaN.
    static bool areDivisionOperands(float x, float y) noexcept {
        return std::max(std::fabs(x), std::fabs(y)) < TwoTo127;
    }
    // Zero beside two factors the hardware may multiply, as far as isResult does not already
    // tell, and NaN beside any others; added to the product before isResult tests it, so that
    // one test of one value settles both. A factor of field 254 matters only beside one of
    // magnitude below 1 (not zero): from 1 up the product keeps 2^127 or more, and a zero gives
    // the zero Single gives too. Beside such a factor the sum keeps more than 2^126, so its
    // square is infinite, and an infinity less itself is NaN; factors whose sum is 2^64 or more
    // just take the exact path. None of this feeds the product, so a chain of multiplications
    // runs at the speed of the multiplications themselves.
    static float unlessFactors(float x, float y) noexcept {
        float sum = x + y;
        float square = sum * sum;
        return square - square;
    }
    // A product or quotient binary32 rounded as Single does: strictly above 2^-126 and below
    // 2^127 (at exactly 2^-126 binary32 may have rounded up a value that Single keeps below),
    // or else zero (a Single zero too, since binary32 only gives zero below 2^-150), told apart
    // out of line so that the common path runs straight on.
    static bool isNonZeroResult(float r) noexcept {
        return magnitudeTimesTwo(r) - ((MagnitudeTwoToMinus126 + 1) << 1) <
               (MagnitudeTwoTo127 - (MagnitudeTwoToMinus126 + 1)) << 1;
    }
    // On the masked bits, not the doubled ones: then the range test's doubling and subtraction
    // stay one instruction, since nothing else needs the doubled value kept.
    static bool isZeroResult(float r) noexcept {
        return (bit_cast<std::uint32_t>(r) & ~Single::SignBit) == 0;
    }
    static bool isResult(float r) noexcept { return isNonZeroResult(r) || isZeroResult(r); }

    static constexpr float TwoTo127 = 0x1p127f;
    static constexpr std::uint32_t MagnitudeTwoTo127 = 0x7F00'0000u;
    static constexpr std::uint32_t MagnitudeTwoTo103 = 0x7300'0000u;
    static constexpr std::uint32_t MagnitudeTwoToMinus126 = 0x0080'0000u;
};

inline Single add(Single a, Single b, ErrorPlace place = {}) {
    float x = SingleHardware::value(a);
    float y = SingleHardware::value(b);
    float sum = x + y;
    if (SingleHardware::isSum(sum)) [[likely]]
        return SingleHardware::make(sum);
    return addBySignificands(a, b, place);
}

inline Single multiply(Single a, Single b, ErrorPlace place = {}) {
    float x = SingleHardware::value(a);
    float y = SingleHardware::value(b);
    float product = x * y;
    float tested = product + SingleHardware::unlessFactors(x, y);
    if (SingleHardware::isNonZeroResult(tested)) [[likely]]
        return SingleHardware::make(product);
    if (SingleHardware::isZeroResult(tested)) return SingleHardware::make(product);
    return multiplyBySignificands(a, b, place);
}

// Division by zero (any dividend, zero included) raises DivisionByZero before anything else;
// on the hardware path a zero divisor gives infinity or NaN, which sends it to the exact path.
inline Single divide(Single dividend, Single divisor, ErrorPlace place = {}) {
    float x = SingleHardware::value(dividend);
    float y = SingleHardware::value(divisor);
    if (SingleHardware::areDivisionOperands(x, y)) [[likely]] {
        float quotient = x / y;
        if (SingleHardware::isResult(quotient)) [[likely]]
            return SingleHardware::make(quotient);
    }
    return divideBySignificands(dividend, divisor, place);
}

// -x, exact; zero has no sign.
constexpr Single negate(Single x) noexcept {
    return isZero(x) ? x : Single::fromParts(!x.isNegative(), x.significand(), x.exponent());
}

// a - b: a plus -b, rounded once as add rounds.
inline Single subtract(Single a, Single b, ErrorPlace place = {}) {
    return add(a, negate(b), place);
}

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

#pragma once

#include <compare>
#include <cstdint>

#include "runtime/run_time_error.h"

namespace brisalven {

// The program's one number type: a binary floating-point value with a 24-bit significand.
// Non-zero magnitudes run from 2^-128 to (1 - 2^-24) * 2^127, all with full 24 bits; there is
// one zero, without sign, and no infinity or NaN. Every operation rounds to nearest, ties to
// even; a result that rounds to 2^127 or more raises Overflow, one below 2^-128 becomes zero.
class Single {
  public:
    constexpr Single() noexcept = default;  // zero

    // (-1)^negative * significand * 2^(exponent - 24), where significand lies in [2^23, 2^24)
    // and exponent in [-127, 127]: the value lies in [2^(exponent-1), 2^exponent).
    static constexpr Single fromParts(bool negative, std::uint32_t significand, int exponent) {
        double value = significand;
        for (int k = exponent - 24; k > 0; --k) value *= 2;
        for (int k = exponent - 24; k < 0; ++k) value /= 2;
        Single s;
        s.value_ = negative ? -value : value;
        return s;
    }

    // A whole number; exact for magnitudes up to 2^24.
    static constexpr Single fromInteger(std::int32_t n) {
        Single s;
        s.value_ = n;
        return s;
    }

    // The parts of a non-zero value, as fromParts takes them.
    bool isNegative() const noexcept;
    std::uint32_t significand() const noexcept;
    int exponent() const noexcept;

    // The exact value.
    constexpr double toDouble() const noexcept { return value_; }

    friend bool isZero(Single x) noexcept { return x.value_ == 0; }

  private:
    friend Single roundFromDouble(double exact, ErrorPlace place);
    double value_ = 0;
};

// The nearest Single to magnitude * 2^scale, signed: the one rounding rule of the program.
Single roundToSingle(bool negative, std::uint64_t magnitude, int scale, ErrorPlace place = {});

Single add(Single a, Single b, ErrorPlace place = {});
Single multiply(Single a, Single b, ErrorPlace place = {});
// Division by zero (any dividend, zero included) raises DivisionByZero before anything else.
Single divide(Single dividend, Single divisor, ErrorPlace place = {});
// x * 2^count, exact; Overflow when the magnitude would reach 2^127.
Single scaleByPowerOfTwo(Single x, std::uint8_t count, ErrorPlace place = {});

std::strong_ordering compare(Single a, Single b) noexcept;
inline bool operator==(Single a, Single b) noexcept {
    return compare(a, b) == 0;
}

}  // namespace brisalven

#pragma once

#include <array>
#include <cstdint>

#include "number/single.h"
#include "runtime/run_time_error.h"

namespace brisalven {

// The exact sum of any count of Singles, in any order, rounded once when it is read. Every
// Single is a whole multiple of 2^-151 (its 24-bit significand times 2^(exponent - 24), the
// exponent from -127) of magnitude below 2^127, so a two's-complement integer of 2^-151 units
// needs 279 bits; six 64-bit words leave 104 bits for the count, past any file of rooms.
struct ExactSum {
    static constexpr int UnitExponent = SingleMinExponent - SingleSignificandBits;  // 2^-151
    std::array<std::uint64_t, 6> words{};  // least significant first
};

void addExactly(ExactSum& sum, Single x);
// Two sums made one, as if every addend of `other` had been added to `sum`.
void addExactly(ExactSum& sum, const ExactSum& other);
// The nearest Single to the sum, ties to even, as every operation rounds: raises Overflow when
// it reaches 2^127, and is zero below 2^-128.
Single roundedSum(const ExactSum& sum, ErrorPlace place = {});

}  // namespace brisalven

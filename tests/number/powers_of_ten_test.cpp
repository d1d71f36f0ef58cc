#include "number/powers_of_ten.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "number/wide.h"
#include "tests/number/exact_integer.h"

namespace brisalven {
namespace {

using testing::ExactInteger;

// The tables are built by the compiler.
static_assert(widePowerOfTen(1) == Wide{false, std::uint64_t{10} << 52, 4});
static_assert(PowersOfTen.size() == 56);

// Re-derives every power by multiplication only (the table is built by division for the
// negative powers): sig * 2^t is the nearest to 10^k when twice the distance is at most 2^t,
// and on a tie the significand is even. The exponent must be that of 10^k itself.
TEST(PowersOfTen, EveryPowerIsTheNearestWideToItsExactValue) {
    for (int k = LowestPowerOfTen; k <= HighestPowerOfTen; ++k) {
        SCOPED_TRACE("10^" + std::to_string(k));
        const Wide& w = widePowerOfTen(k);
        ASSERT_GE(w.significand, std::uint64_t{1} << 55);
        ASSERT_LT(w.significand, std::uint64_t{1} << 56);
        EXPECT_FALSE(w.negative);
        int t = w.exponent - 56;
        ExactInteger below = ExactInteger(2 * w.significand - 1);
        ExactInteger above = ExactInteger(2 * w.significand + 1);
        ExactInteger ten = ExactInteger::powerOf(10, k >= 0 ? k : -k);
        ExactInteger middle;
        if (k >= 0) {
            // (2 sig - 1) 2^t <= 2 * 10^k <= (2 sig + 1) 2^t
            if (t >= 0) {
                below = below.shiftedLeft(t);
                above = above.shiftedLeft(t);
                middle = ten.shiftedLeft(1);
            } else {
                middle = ten.shiftedLeft(1 - t);
            }
            EXPECT_EQ(ten.bitLength(), w.exponent);
        } else {
            // (2 sig - 1) 10^j <= 2^(1 - t) <= (2 sig + 1) 10^j
            below = below * ten;
            above = above * ten;
            middle = ExactInteger(1).shiftedLeft(1 - t);
            EXPECT_EQ(ten.bitLength(), 1 - w.exponent);
        }
        EXPECT_TRUE(below <= middle && middle <= above);
        if (below == middle || middle == above) {
            EXPECT_EQ(w.significand % 2, 0u);
        }
    }
}

TEST(PowersOfTen, EntriesUpToTenToTheTwentyFourAreExact) {
    for (int n = 0; n <= 25; ++n) {
        const Wide& w = PowersOfTen[static_cast<std::size_t>(n)];
        ExactInteger value =
            ExactInteger(w.significand).shiftedLeft(w.exponent - 56 > 0 ? w.exponent - 56 : 0);
        ExactInteger ten = ExactInteger::powerOf(10, n);
        if (w.exponent < 56) ten = ten.shiftedLeft(56 - w.exponent);
        EXPECT_EQ(value == ten, n <= 24) << "10^" << n;
    }
}

TEST(PowersOfTen, TenthHasTheKnownSignificand) {
    EXPECT_EQ(widePowerOfTen(-1), (Wide{false, 0xCCCCCCCCCCCCCD, -3}));
}

TEST(PowersOfTen, EntriesAboveThirtyEightCarryTwoToTheMinus128) {
    for (int n = 0; n < 56; ++n) {
        Wide expected = widePowerOfTen(n);
        if (n >= 39) expected.exponent -= 128;
        EXPECT_EQ(PowersOfTen[static_cast<std::size_t>(n)], expected) << n;
        EXPECT_GE(PowersOfTen[static_cast<std::size_t>(n)].exponent, -127);
        EXPECT_LE(PowersOfTen[static_cast<std::size_t>(n)].exponent, 127);
    }
}

// Taken to 24 bits, the entries in range are binary32's own powers of ten.
TEST(PowersOfTen, EntriesAsSinglesAreTheNearestBinary32) {
    for (int n = 0; n <= 38; ++n) {
        std::string text = "1e" + std::to_string(n);
        float nearest = std::strtof(text.c_str(), nullptr);
        EXPECT_EQ(singleFromWide(PowersOfTen[static_cast<std::size_t>(n)]).toDouble(),
                  static_cast<double>(nearest))
            << text;
    }
}

}  // namespace
}  // namespace brisalven

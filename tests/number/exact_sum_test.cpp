/*
 * Checks the exact accumulator against exactlyRoundedSum, which reaches the same sum by another
 * road. Each list of Singles goes through addExactly one value at a time, and roundedSum then
 * rounds once at the end. summed turns an Overflow into an empty optional, the oracle's own answer
 * for a sum out of range, so that expectSame can compare both outcomes. The random trials also
 * shuffle the values and merge two partial sums, since neither may change the result.
 */
#include "number/exact_sum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "number/exact_sum_oracle.h"

namespace brisalven {
namespace {

using testing::exactlyRoundedSum;

// The sum's Single, or nothing after an Overflow.
std::optional<Single> summed(const std::vector<Single>& values) {
    ExactSum sum;
    // Outside the try: a running total beyond the range is no error, so a throw from here would
    // fail the test.
    for (const Single x : values) addExactly(sum, x);
    try {
        return roundedSum(sum);
    } catch (const RunTimeError& error) {
        EXPECT_EQ(error.code, static_cast<std::uint8_t>(ErrorCode::Overflow));
        return std::nullopt;
    }
}

Single parts(bool negative, std::uint32_t significand, int exponent) {
    // The value is significand * 2^(exponent - 24), with bit 23 of the significand set: 0x800000
    // and exponent 1 make 1.
    return Single::fromParts(negative, significand, exponent);
}

void expectSame(const std::optional<Single>& got, const std::optional<Single>& expected,
                const char* name) {
    // A fatal check, which leaves this helper at once, so `expected` is not read below when it is
    // empty.
    ASSERT_EQ(got.has_value(), expected.has_value()) << name;
    if (got) {
        EXPECT_EQ(got->isNegative(), expected->isNegative()) << name;
        EXPECT_EQ(isZero(*got), isZero(*expected)) << name;
        if (!isZero(*got)) {
            EXPECT_EQ(got->significand(), expected->significand()) << name;
            EXPECT_EQ(got->exponent(), expected->exponent()) << name;
        }
    }
}

TEST(ExactSum, EdgesOfTheRange) {
    const Single largest = parts(false, 0xFFFFFF, 127);
    const Single smallest = parts(false, 0x800000, -127);
    const Single one = Single::fromInteger(1);
    struct SumCase {
        const char* name;
        std::vector<Single> values;
    };
    // "The largest twice less once" passes 2^127 on the way and still ends in range, so overflow
    // may be judged only at the end. In the last case 1 - 2^-24 plus 2^-25 is a tie between the
    // odd 0xFFFFFF and 1, and rounds up to 1.
    const std::vector<SumCase> cases{
        {"nothing", {}},
        {"the largest less itself", {largest, parts(true, 0xFFFFFF, 127)}},
        {"the largest twice overflows", {largest, largest}},
        {"the largest twice less once", {largest, largest, parts(true, 0xFFFFFF, 127)}},
        {"the smallest, many times", std::vector<Single>(1000, smallest)},
        {"the smallest beside one", {one, smallest}},
        {"a tie rounds to even", {Single::fromInteger(1 << 24), one}},
        {"past a tie rounds up", {Single::fromInteger(1 << 24), one, smallest}},
        {"below the smallest, zero", {parts(false, 0x800001, -127), parts(true, 0x800000, -127)}},
        {"a carry into the next binade", {parts(false, 0xFFFFFF, 0), parts(false, 0x800000, -24)}},
    };
    for (const SumCase& c : cases)
        expectSame(summed(c.values), exactlyRoundedSum(c.values), c.name);
}

// Random Singles over the whole range and in narrow bands, in random order: the same sum as
// exact integers give, whatever the order.
TEST(ExactSum, EqualsTheExactSumRoundedOnceInAnyOrder) {
    std::mt19937_64 rng(20270104);
    for (int trial = 0; trial < 400; ++trial) {
        const int low = std::uniform_int_distribution<int>(-127, 127)(rng);
        // A narrow band makes terms of like size that cancel; a wide one spreads them over up to
        // 61 exponents.
        const int high = std::min(127, low + std::uniform_int_distribution<int>(0, 60)(rng));
        const int count = std::uniform_int_distribution<int>(1, 200)(rng);
        std::vector<Single> values;
        for (int i = 0; i < count; ++i) {
            const auto significand = static_cast<std::uint32_t>(0x800000 | (rng() & 0x7FFFFF));
            const int exponent = std::uniform_int_distribution<int>(low, high)(rng);
            values.push_back(parts((rng() & 3) == 0, significand, exponent));
        }
        const std::optional<Single> expected = exactlyRoundedSum(values);
        expectSame(summed(values), expected, "in order");
        std::shuffle(values.begin(), values.end(), rng);
        expectSame(summed(values), expected, "shuffled");
        // Split in two and merged.
        ExactSum first, second;
        for (std::size_t i = 0; i < values.size(); ++i)
            addExactly(i % 2 == 0 ? first : second, values[i]);
        // Merging stands outside the try as well: only the rounding may raise Overflow.
        addExactly(first, second);
        std::optional<Single> merged;
        try {
            // On a throw `merged` stays empty, which is how the oracle tells an overflow.
            merged = roundedSum(first);
        } catch (const RunTimeError&) {
        }
        expectSame(merged, expected, "merged");
    }
}

// A running sum drifts with the count; the exact one is the room's total times the count,
// rounded once.
TEST(ExactSum, ManyCopiesOfOneRoomAreItsTotalTimesTheCount) {
    const Single room = Single::fromInteger(13873);
    for (const std::uint32_t count : {100'000u, 10'000'000u}) {
        ExactSum sum;
        for (std::uint32_t i = 0; i < count; ++i) addExactly(sum, room);
        // At most 138,730,000,000, which has 38 bits: 14 are dropped, and the rest of 3712 is
        // below the half of 8192, so it rounds down.
        const std::uint64_t exact = 13873ull * count;
        const int width = std::bit_width(exact);
        const int dropped = std::max(0, width - 24);
        std::uint64_t significand = exact >> dropped;
        const std::uint64_t rest = exact & ((std::uint64_t{1} << dropped) - 1);
        // With nothing dropped there is no half, and the shift by dropped - 1 would be negative.
        if (dropped > 0) {
            const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
            if (rest > half || (rest == half && (significand & 1) != 0)) ++significand;
        }
        const Single rounded = roundedSum(sum);
        EXPECT_EQ(rounded.toDouble(), static_cast<double>(significand << dropped)) << count;
    }
}

}  // namespace
}  // namespace brisalven

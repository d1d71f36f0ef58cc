#include "number/single.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brisalven {
namespace {

// The Single holding v, which must have at most 24 significant bits and lie in range.
Single exactly(double v) {
    // Zero has no significand with its top bit set, so it cannot go through fromParts. The test
    // also holds for -0.0, which gives the same unsigned zero.
    if (v == 0) return Single{};
    int exponent = 0;
    // frexp gives a fraction in [0.5, 1), which is the scale of Single's exponent: 1 is 0.5 * 2^1,
    // so its significand is 0x800000 and its exponent 1.
    double fraction = std::frexp(std::fabs(v), &exponent);
    double significand = std::ldexp(fraction, 24);
    // Without this check the cast below would silently cut off the extra bits, and a mistyped
    // table value would test another number.
    EXPECT_EQ(significand, std::floor(significand)) << v << " needs more than 24 bits";
    return Single::fromParts(v < 0, static_cast<std::uint32_t>(significand), exponent);
}

// One step more, 2^103, would reach 2^127 and overflow.
constexpr double Largest = 0x0.FFFFFFp127;  // (1 - 2^-24) * 2^127

// Subtraction has no entry here; it is tested below through its relation to add.
enum class Operation { Add, Multiply, Divide };

std::string operationName(Operation operation) {
    switch (operation) {
        case Operation::Add:
            return "+";
        case Operation::Multiply:
            return "*";
        case Operation::Divide:
            return "/";
    }
    // Each enumerator returns inside the switch. With no default there, a compiler can warn when a
    // new one is not handled.
    return "?";
}

// Runs the public operation. The place is handed on so that a raised error can be checked for it;
// callers that expect no error leave it out.
Single apply(Operation operation, Single a, Single b, ErrorPlace place = {}) {
    switch (operation) {
        case Operation::Add:
            return add(a, b, place);
        case Operation::Multiply:
            return multiply(a, b, place);
        case Operation::Divide:
            return divide(a, b, place);
    }
    return Single{};
}

// The exact path on its own, for the same table.
Single applyBySignificands(Operation operation, Single a, Single b) {
    // These functions are given no place, so the table test checks the place only for the public
    // ones.
    switch (operation) {
        case Operation::Add:
            return addBySignificands(a, b);
        case Operation::Multiply:
            return multiplyBySignificands(a, b);
        case Operation::Divide:
            return divideBySignificands(a, b);
    }
    return Single{};
}

// One row of the table. The operands and the result all pass through exactly(), so each must fit
// in 24 bits.
struct ArithmeticCase {
    Operation operation;
    double a;
    double b;
    std::optional<double> result;  // empty: the operation raises `error`
    // Read only where `result` is empty, so rows with a value leave it at its default.
    ErrorCode error = ErrorCode::Overflow;
};

// Worked rows: above 1 the step is 2^-23, so 1 + 2^-24 is a tie and stays at the even 0x800000,
// while 1 + 2^-23 has the odd 0x800001 and goes up. 1 - 3 * 2^-26 lies nearer to 1 - 2^-24, yet
// the expected result is 1, because the exponents 1 and -24 are 25 apart. Largest + 2^102 is 2^127
// - 2^102, halfway between the odd 0xFFFFFF and 2^127, so it overflows. 3 * 2^-129 - 2^-127 is
// -2^-129, below the smallest magnitude, and becomes 0.
const std::vector<ArithmeticCase> ArithmeticCases = {
    // Ties go to the even significand.
    {Operation::Add, 1, 0x1p-24, 1},
    {Operation::Add, 1 + 0x1p-23, 0x1p-24, 1 + 0x1p-22},
    {Operation::Add, 1, -0x1p-24, 1 - 0x1p-24},
    {Operation::Add, 1, -0x1p-25, 1},
    // The addition shortcut: 25 binades apart, the larger addend stays (binary32: 1 - 2^-24).
    {Operation::Add, 1, -3 * 0x1p-26, 1},
    {Operation::Add, -3 * 0x1p-26, 1, 1},
    {Operation::Add, 1, 3 * 0x1p-26, 1},
    {Operation::Add, 0x1p-100, -0x1.8p-126, 0x1p-100},
    // 24 binades apart the sum is still rounded exactly.
    {Operation::Add, 1, -0x1.4p-24, 1 - 0x1p-24},
    {Operation::Add, 5, -5, 0},
    {Operation::Add, 0, -7, -7},
    // At the top: the tie with 2^127 overflows, anything less stays at the largest.
    {Operation::Add, Largest, 0x1p102, std::nullopt},
    {Operation::Add, Largest, 0x1p102 - 0x1p78, Largest},
    {Operation::Add, Largest, 0x1p101, Largest},
    {Operation::Add, -Largest, -0x1p102, std::nullopt},
    {Operation::Multiply, 0x1.fffffep126, 1 + 0x1p-23, std::nullopt},
    {Operation::Multiply, static_cast<float>(1e38), 2, std::nullopt},
    {Operation::Divide, static_cast<float>(1e38), static_cast<float>(0.1), std::nullopt},
    {Operation::Divide, 0x1p100, 0x1p-27, std::nullopt},
    {Operation::Divide, 0x1p100, 0x1p-26, 0x1p126},
    {Operation::Multiply, 0x1p64, -0x1p63, std::nullopt},
    {Operation::Multiply, 0x1p63, -0x1.fffffep63, -0x1.fffffep126},
    // At the bottom: full 24 bits down to 2^-128, nothing below, no rounding up to 2^-128.
    {Operation::Multiply, 0x1p-64, 0x1p-64, 0x1p-128},
    {Operation::Multiply, 0x1p-100, 0x1p-30, 0},
    {Operation::Add, 3 * 0x1p-129, -0x1p-127, 0},
    {Operation::Multiply, 1 - 0x1p-24, 0x1p-128, 0},
    {Operation::Multiply, 1 - 0x1p-24, 0x1p-126, 0x1p-126 - 0x1p-150},  // binary32: 2^-126
    {Operation::Multiply, 0x1.fffffep-64, 0x1.fffffep-64, 0x1.fffffcp-127},
    {Operation::Divide, 0x1p-100, 0x1.8p27, 0x1.555556p-128},
    {Operation::Divide, 0x1p-100, 0x1p28, 0x1p-128},
    {Operation::Divide, 0x1p-100, 0x1.000002p28, 0},
    {Operation::Add, 0x1.000002p-126, -0x1p-126, 0},  // binary32: 2^-149
    {Operation::Add, 0x1.8p-126, -0x1p-126, 0x1p-127},
    {Operation::Add, 0x1p-127, 0x1p-127, 0x1p-126},
    {Operation::Add, 0x1.fffffep-104, 0x1p-128, 0x1p-103},  // a tie, rounded up to even
    {Operation::Multiply, 0x1p-127, 0x1p127 - 0x1p103, 1 - 0x1p-24},
    {Operation::Divide, 0x1p-128, 0x1p-127, 0.5},
    // Tiny values beside operands whose floats cancel theirs, or whose products keep them in
    // the float range: none may pass for ordinary values.
    {Operation::Add, 0x1p-128, -Largest, -Largest},  // binary32: 2^103
    {Operation::Add, 0x1p-128, -0x1.fffffcp126, -0x1.fffffcp126},
    {Operation::Add, 0x1.000002p-128, -0x1p-128, 0},  // binary32: 2^104
    {Operation::Add, -0x1.000002p-128, 0x1.8p126, 0x1.8p126},
    {Operation::Add, -Largest, 0x1p-128, -Largest},
    {Operation::Add, 0x1.8p-128, -0x1p-128, 0},
    {Operation::Add, 0x1p-127, -0x1p-128, 0x1p-128},
    {Operation::Multiply, 0x1p-128, 0.75, 0},
    {Operation::Multiply, 0x1.8p-128, -0.75, -0x1.2p-128},
    {Operation::Multiply, 0x1.8p-127, 0.75, 0x1.2p-127},
    {Operation::Multiply, 0x1p-128, 0, 0},
    // Operands and results the hardware path leaves to the exact one, as they stand.
    {Operation::Add, 0x1p126, 0x1p125, 0x1.8p126},
    {Operation::Add, 0, 0, 0},
    {Operation::Multiply, 0x1p70, 0x1p-10, 0x1p60},
    // Ordinary results.
    {Operation::Multiply, 300, 12, 3600},
    {Operation::Divide, 1, 3, 0.3333333432674408},
    {Operation::Divide, 46000, 12000, 3.8333332538604736},
    {Operation::Multiply, -2, 0, 0},
    // Division by zero comes first, before the zero dividend and before any overflow.
    {Operation::Divide, 5, 0, std::nullopt, ErrorCode::DivisionByZero},
    {Operation::Divide, 0, 0, std::nullopt, ErrorCode::DivisionByZero},
    {Operation::Divide, 0x1p-128, 0, std::nullopt, ErrorCode::DivisionByZero},
    {Operation::Divide, 0, 5, 0},
    {Operation::Divide, 0, -0x1p-128, 0},
};

TEST(SingleArithmetic, TableOfEdgeCases) {
    for (const ArithmeticCase& c : ArithmeticCases) {
        // Both ways of computing must give the table's result, so a shortcut in the public
        // operations cannot drift from the work on significands.
        for (bool exactPathOnly : {false, true}) {
            // std::to_string prints six decimals, so tiny operands show as 0.000000 here; a failed
            // result is printed in hexadecimal below.
            SCOPED_TRACE(std::to_string(c.a) + " " + operationName(c.operation) + " " +
                         std::to_string(c.b) + (exactPathOnly ? " (exact path)" : ""));
            Single a = exactly(c.a);
            Single b = exactly(c.b);
            // Neither field is zero, so an error that lost its place and carried an empty one
            // would not match.
            ErrorPlace place{0x12, 0x345};
            try {
                Single result = exactPathOnly ? applyBySignificands(c.operation, a, b)
                                              : apply(c.operation, a, b, place);
                // A result where an error was due ends the test here, before the empty optional is
                // read below.
                ASSERT_TRUE(c.result.has_value()) << "no error raised, gave " << result.toDouble();
                EXPECT_EQ(result.toDouble(), *c.result) << std::hexfloat << result.toDouble();
                // Asks Single's own compare too, so that the result is right as a Single and not
                // only as a double.
                EXPECT_EQ(compare(result, exactly(*c.result)), std::strong_ordering::equal);
            } catch (const RunTimeError& error) {
                // The opposite mistake: an error where the table has a value.
                ASSERT_FALSE(c.result.has_value()) << "raised " << int(error.code);
                EXPECT_EQ(error.code, static_cast<std::uint8_t>(c.error));
                if (!exactPathOnly) {
                    EXPECT_EQ(error.place, place);
                }
            }
        }
    }
}

TEST(SingleArithmetic, AddAndMultiplyAreCommutative) {
    for (const ArithmeticCase& c : ArithmeticCases) {
        // Rows that raise an error are left out because apply would throw here with nothing to
        // catch it.
        if (c.operation == Operation::Divide || !c.result) continue;
        Single a = exactly(c.a);
        Single b = exactly(c.b);
        EXPECT_EQ(apply(c.operation, a, b).toDouble(), apply(c.operation, b, a).toDouble());
    }
}

TEST(SingleArithmetic, ScaleByPowerOfTwo) {
    // 2^124 * 2^3 is 2^127, the first value out of range; the next two lines end exactly at the
    // largest magnitude instead.
    EXPECT_THROW(scaleByPowerOfTwo(exactly(0x1p124), 3), RunTimeError);
    EXPECT_EQ(scaleByPowerOfTwo(exactly(0x1.fffffep123), 3).toDouble(), 0x1.fffffep126);
    EXPECT_EQ(scaleByPowerOfTwo(exactly(-0x1.fffffep123), 3).toDouble(), -0x1.fffffep126);
    // Zero has no exponent to raise, so even a scale of 255 must leave it zero and not overflow.
    EXPECT_TRUE(isZero(scaleByPowerOfTwo(Single{}, 255)));
    // From the bottom binade to the top one: -128 + 254 = 126 still fits, while 255 in the next
    // line reaches 2^127.
    EXPECT_EQ(scaleByPowerOfTwo(exactly(0x1.000002p-128), 254).toDouble(), 0x1.000002p126);
    EXPECT_THROW(scaleByPowerOfTwo(exactly(0x1p-128), 255), RunTimeError);
    EXPECT_EQ(scaleByPowerOfTwo(exactly(0x1.8p-127), 3).toDouble(), 0x1.8p-124);
    EXPECT_EQ(scaleByPowerOfTwo(exactly(37.5), 0).toDouble(), 37.5);
    try {
        // -2^-2 * 2^129 is -2^127: the limit holds for the magnitude, whatever the sign.
        scaleByPowerOfTwo(exactly(-0x1p-2), 129, {7, 9});
        // Reached only if the call did not throw; without it a missing overflow would pass
        // unnoticed.
        ADD_FAILURE() << "no overflow";
    } catch (const RunTimeError& error) {
        EXPECT_EQ(error.code, 6);
        EXPECT_EQ(error.place, (ErrorPlace{7, 9}));
    }
}

TEST(SingleArithmetic, SubtractIsAddOfTheNegation) {
    // Rounded once, as add rounds; the same overflows; below 2^-128 zero, without sign.
    EXPECT_EQ(subtract(exactly(1200), exactly(600)).toDouble(), 600);
    EXPECT_EQ(subtract(exactly(5), exactly(-5)).toDouble(), 10);
    EXPECT_EQ(subtract(exactly(0x1p24), exactly(1)).toDouble(), 0x1p24 - 1);
    EXPECT_EQ(subtract(exactly(0x1p25), exactly(1)).toDouble(), 0x1p25);  // a tie, to even
    // The operands differ by 2^-150, far below 2^-128, so the difference becomes zero although
    // they are not equal.
    EXPECT_TRUE(isZero(subtract(exactly(0x1.000002p-127), exactly(0x1p-127))));
    EXPECT_FALSE(subtract(exactly(3), exactly(3)).isNegative());
    EXPECT_THROW(subtract(exactly(-Largest), exactly(Largest)), RunTimeError);
    // Largest + 2^103 is exactly 2^127, so this overflows without any rounding.
    EXPECT_THROW(subtract(exactly(Largest), exactly(-0x1p103)), RunTimeError);
    // Compared as bytes, because a sign bit on the zero would not show in a comparison of doubles.
    EXPECT_EQ(negate(Single{}).toBytes(), Single{}.toBytes());
    for (const double v : {1.0, -0x1p-128, Largest, -37.5})
        EXPECT_EQ(negate(exactly(v)).toDouble(), -v);
}

TEST(SingleArithmetic, OneZeroWithoutSign) {
    Single typedZero = Single::fromInteger(0);
    Single minusFive = Single::fromInteger(-5);
    // Zeros reached by different ways: cancellation, a zero factor, a zero dividend, a product of
    // -2^-200 below the range, and operations on such zeros. Most of them would be -0 in binary32.
    std::vector<Single> zeros = {
        Single{},
        add(Single::fromInteger(5), minusFive),
        multiply(minusFive, Single{}),
        divide(Single{}, minusFive),
        multiply(exactly(-0x1p-100), exactly(0x1p-100)),
        add(multiply(minusFive, Single{}), multiply(minusFive, Single{})),
        scaleByPowerOfTwo(multiply(minusFive, Single{}), 3),
    };
    for (Single zero : zeros) {
        EXPECT_TRUE(isZero(zero));
        EXPECT_FALSE(zero.isNegative());
        EXPECT_EQ(compare(zero, typedZero), std::strong_ordering::equal);
        EXPECT_EQ(compare(zero, minusFive), std::strong_ordering::greater);
        EXPECT_EQ(compare(exactly(0x1p-128), zero), std::strong_ordering::greater);
        EXPECT_EQ(zero.toBytes(), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
        EXPECT_EQ(zero.toDouble(), 0.0);
        // Needed beside the line above, since -0.0 == 0.0 is true and would hide a sign.
        EXPECT_FALSE(std::signbit(zero.toDouble()));
        // A computed zero must also be recognised as a divisor.
        EXPECT_THROW(divide(Single::fromInteger(1), zero), RunTimeError);
    }
}

TEST(SingleComparison, OrdersAsRealNumbers) {
    // Ascending; the tiny values below 2^-126 included.
    std::vector<double> ascending = {-Largest,
                                     -0x1p100,
                                     -1.0000001192092896,
                                     -1,
                                     -0x1p-126,
                                     -0x1p-127,
                                     -0x1p-128,
                                     0,
                                     0x1p-128,
                                     0x1.8p-128,
                                     0x1p-127,
                                     0x1.fffffep-127,
                                     0x1p-126,
                                     0x1p-125,
                                     1,
                                     1.0000001192092896,
                                     3600,
                                     0x1p126,
                                     Largest};
    // Takes each pair in both orders and each value against itself, so an order that is wrong in
    // one direction only is found.
    for (std::size_t i = 0; i < ascending.size(); ++i) {
        for (std::size_t j = 0; j < ascending.size(); ++j) {
            SCOPED_TRACE(std::to_string(i) + " against " + std::to_string(j));
            Single a = exactly(ascending[i]);
            Single b = exactly(ascending[j]);
            // The indexes stand in for the values, which works only while the list is strictly
            // ascending: a new value must go in its sorted place and must not repeat another.
            EXPECT_EQ(compare(a, b), i <=> j);
            EXPECT_EQ(a == b, i == j);
        }
    }
}

TEST(SingleParts, FromPartsGivesBackItsParts) {
    // The same number in three forms: parts, double and bytes. The value is significand *
    // 2^(exponent - 24).
    struct PartsCase {
        bool negative;
        std::uint32_t significand;
        int exponent;
        double value;
        std::array<std::uint8_t, 4> bytes;
    };
    // The last byte is the exponent plus 128, and the sign takes the place of the significand's
    // top bit, which is set in each row. For 3600 that is 12 + 128 = 0x8C, and 0xE1 without its
    // top bit is 0x61.
    const PartsCase cases[] = {
        {false, 0x800000, 1, 1, {0, 0, 0, 0x81}},
        {true, 0x800000, 1, -1, {0, 0, 0x80, 0x81}},
        {false, 0xFFFFFF, 127, Largest, {0xFF, 0xFF, 0x7F, 0xFF}},
        {true, 0xFFFFFF, 127, -Largest, {0xFF, 0xFF, 0xFF, 0xFF}},
        {false, 0x800000, -127, 0x1p-128, {0, 0, 0, 0x01}},
        {true, 0xC00001, -127, -0x1.800002p-128, {0x01, 0, 0xC0, 0x01}},
        {false, 0xFFFFFF, -126, 0x1.fffffep-127, {0xFF, 0xFF, 0x7F, 0x02}},
        {false, 0x800000, -125, 0x1p-126, {0, 0, 0, 0x03}},
        {false, 0xE10000, 12, 3600, {0, 0, 0x61, 0x8C}},
    };
    for (const PartsCase& c : cases) {
        SCOPED_TRACE(c.value);
        Single x = Single::fromParts(c.negative, c.significand, c.exponent);
        EXPECT_EQ(x.isNegative(), c.negative);
        EXPECT_EQ(x.significand(), c.significand);
        EXPECT_EQ(x.exponent(), c.exponent);
        EXPECT_EQ(x.toDouble(), c.value);
        EXPECT_FALSE(isZero(x));
        EXPECT_EQ(x.toBytes(), c.bytes);
        // The way back from bytes; with the line above it shows that storing and reading lose
        // nothing.
        EXPECT_EQ(Single::fromBytes(c.bytes).toDouble(), c.value);
    }
    // The exponent byte 0 means zero, whatever the other bytes hold.
    EXPECT_TRUE(isZero(Single::fromBytes({0xFF, 0xFF, 0xFF, 0})));
}

TEST(SingleParts, ConstantsAreBuiltAtCompileTime) {
    // constexpr and static_assert make the compiler do the work, so a function that can no longer
    // run at compile time breaks the build.
    constexpr Single Twelve = Single::fromInteger(12);
    constexpr Single Tiny = Single::fromParts(true, 0xABCDEF, -127);
    static_assert(Twelve.toDouble() == 12);
    static_assert(Tiny.exponent() == -127 && Tiny.significand() == 0xABCDEF && Tiny.isNegative());
    // The exponent here is -127 - 24 = -151, because the significand is written as a whole number.
    static_assert(Tiny.toDouble() == -0xABCDEFp-151);
    static_assert(isZero(Single::fromInteger(0)) && !isZero(Tiny));
    // Both this and the next are ties: 2^24 + 1 goes down to 2^24, and 2^24 + 3 goes up to 2^24 +
    // 4, whose significand is even.
    EXPECT_EQ(Single::fromInteger(-16777217).toDouble(), -16777216.0);
    EXPECT_EQ(Single::fromInteger(16777219).toDouble(), 16777220.0);
    // The lowest int, written as a difference because 2147483648 is no int. Its magnitude does not
    // fit an int either, so it cannot simply be negated there.
    EXPECT_EQ(Single::fromInteger(-2147483647 - 1).toDouble(), -2147483648.0);
}

TEST(RoundToSingle, EveryBitOfTheMagnitudeCounts) {
    // The exact input is magnitude * 2^scale, with the sign apart.
    struct RoundCase {
        bool negative;
        std::uint64_t magnitude;
        int scale;
        std::optional<double> result;  // empty: Overflow
    };
    // The row with `<< 39 | 1` is 2^24 + 1 + 2^-39: the lowest of 64 bits alone lifts it off the
    // tie. 0xFFFFFFFF * 2^-160 is 2^-128 - 2^-160 and gives 0, so the lower limit is applied
    // before rounding, whereas 0x1FFFFFF * 2^-152 is already in range and may round up to 2^-127.
    // The two extreme scales would wrap around if the code added to them or subtracted from them
    // carelessly in int.
    const RoundCase cases[] = {
        {false, 0, 0, 0},
        {false, 0, 1000, 0},
        {false, 1, 0, 1},
        {true, 3600, 0, -3600},
        {false, (1u << 24) + 1, 0, 0x1p24},  // tie, to even
        {false, (1u << 24) + 3, 0, 0x1p24 + 4},
        {false, ((std::uint64_t{1} << 24) + 1) << 39 | 1, -39, 0x1p24 + 2},  // just past a tie
        {false, ((std::uint64_t{1} << 24) + 1) << 39, -39, 0x1p24},
        {false, ~std::uint64_t{0}, 0, 0x1p64},
        {true, ~std::uint64_t{0} >> 1, 0, -0x1p63},
        {false, 0xFFFFFF, 103, Largest},
        {false, (std::uint64_t{1} << 25) - 1, 102, std::nullopt},  // 2^127 - 2^102
        {false, (std::uint64_t{1} << 26) - 3, 101, Largest},       // 2^127 - 3 * 2^101
        {false, 1, 127, std::nullopt},
        {false, 1, 126, 0x1p126},
        {false, 1, -128, 0x1p-128},
        {false, 1, -129, 0},
        {false, 0xFFFFFFFF, -160, 0},  // below 2^-128 even though it would round to it
        {false, 0x1FFFFFF, -152, 0x1p-127},
        {false, 1, 2147483647, std::nullopt},
        {false, ~std::uint64_t{0}, -2147483647 - 1, 0},
    };
    for (const RoundCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.magnitude) + " * 2^" + std::to_string(c.scale));
        try {
            Single result = roundToSingle(c.negative, c.magnitude, c.scale, {1, 2});
            ASSERT_TRUE(c.result.has_value()) << "no overflow";
            EXPECT_EQ(result.toDouble(), *c.result) << std::hexfloat << result.toDouble();
        } catch (const RunTimeError& error) {
            ASSERT_FALSE(c.result.has_value());
            EXPECT_EQ(error.code, 6);
            // The place given to roundToSingle must come back unchanged in the error.
            EXPECT_EQ(error.place, (ErrorPlace{1, 2}));
        }
    }
}

}  // namespace
}  // namespace brisalven

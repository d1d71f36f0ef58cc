// Single against the machine's binary32 arithmetic on generated operands, and everywhere
// against a reference computed with exact integer arithmetic.
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "number/single.h"

namespace brisalven {
namespace {

// Holds the 48-bit products of two significands and the shifted operands of nearest without losing
// a bit.
__extension__ using UInt128 = unsigned __int128;

// The numeric value is also added to the generator's seed, so each operation gets its own sequence
// of operands.
enum class Operation { Add, Multiply, Divide };

// A Single by its parts; significand 0 stands for zero.
struct Parts {
    bool negative = false;
    std::uint32_t significand = 0;
    int exponent = 0;
    // Compares sign and exponent even when the significand is 0, so a zero has to be the default
    // Parts to equal another zero.
    friend bool operator==(const Parts&, const Parts&) = default;
};

enum class Outcome { Value, Overflow, DivisionByZero };

struct Result {
    Outcome outcome = Outcome::Value;
    Parts value;
    friend bool operator==(const Result&, const Result&) = default;
};

std::string describe(const Parts& p) {
    if (p.significand == 0) return "0";
    char text[64];
    std::snprintf(text, sizeof text, "%s0x%06X*2^(%d-24)", p.negative ? "-" : "", p.significand,
                  p.exponent);
    return text;
}

std::string describe(const Result& r) {
    if (r.outcome == Outcome::Overflow) return "Overflow";
    if (r.outcome == Outcome::DivisionByZero) return "Division by zero";
    return describe(r.value);
}

// --- The exact reference -------------------------------------------------------------------

// The nearest 24-bit value to numerator / denominator * 2^scale, by the rule of the result:
// below 2^-128 zero, from 2^127 on (after rounding) Overflow.
Result nearest(bool negative, UInt128 numerator, UInt128 denominator, int scale) {
    // A zero numerator has to leave here: no shift could bring it up to 2^23 and the loop below
    // would not settle.
    if (numerator == 0) return {};
    // Find shift with 2^23 <= numerator * 2^shift / denominator < 2^24.
    auto bitWidth = [](UInt128 x) {
        int width = 0;
        while (x != 0) {
            x >>= 1;
            ++width;
        }
        return width;
    };
    // The widths alone put the quotient between 2^22 and 2^24, so the guess is right or one too
    // low. For 1 / 3 it is 23 + 2 - 1 = 24; 2^24 / 3 is below 2^23, and shift 25 gives 11184810.
    int shift = 23 + bitWidth(denominator) - bitWidth(numerator);
    UInt128 n = 0;
    UInt128 d = 0;
    for (;;) {
        // A negative shift is applied to the denominator, because shifting the numerator right
        // would lose bits that decide the rounding.
        n = shift >= 0 ? numerator << shift : numerator;
        d = shift >= 0 ? denominator : denominator << -shift;
        if (n < (d << 23)) {
            ++shift;
        } else if (n >= (d << 24)) {
            --shift;
        } else {
            break;
        }
    }
    std::uint64_t significand = static_cast<std::uint64_t>(n / d);
    // Comparing twice the remainder with d tells below, at or above half without a fraction. In 1
    // / 3 the remainder is 2, and 4 > 3 rounds up to 11184811.
    UInt128 twiceRemainder = 2 * (n % d);
    // The value is significand * 2^(scale - shift), and Parts counts its exponent from 2^-24,
    // hence the 24.
    int exponent = scale - shift + 24;
    // The zero test comes before rounding: a value just under 2^-128 gives zero even if rounding
    // would have carried it up to 2^-128.
    if (exponent < -127) return {};
    if (twiceRemainder > d || (twiceRemainder == d && significand % 2 == 1)) ++significand;
    // Rounding 0xFFFFFF up gives 2^24, one bit too many; halving it and raising the exponent keeps
    // the value. The overflow test has to follow, since this step can take the exponent from 127
    // to 128.
    if (significand == (1u << 24)) {
        significand = 1u << 23;
        ++exponent;
    }
    if (exponent > 127) return {Outcome::Overflow, {}};
    return {Outcome::Value, {negative, static_cast<std::uint32_t>(significand), exponent}};
}

Result referenceAdd(Parts a, Parts b) {
    if (a.significand == 0) return {Outcome::Value, b};
    if (b.significand == 0) return {Outcome::Value, a};
    if (a.exponent < b.exponent) std::swap(a, b);
    // Part of the rule under test, not a saving of time: the larger operand is the result, even
    // where exact rounding differs. For 1 - 0.75 * 2^-24 the exponents are 1 and -24, so the
    // result is 1, while binary32 gives 1 - 2^-24.
    if (a.exponent - b.exponent > 24) return {Outcome::Value, a};
    __extension__ using Int128 = __int128;
    // The larger operand is brought to the unit of the smaller one, 2^(b.exponent - 24). The gap
    // is at most 24 here, so 48 bits are enough and the sum is exact.
    Int128 sa = Int128{a.significand} << (a.exponent - b.exponent);
    Int128 sb = b.significand;
    Int128 sum = (a.negative ? -sa : sa) + (b.negative ? -sb : sb);
    return nearest(sum < 0, static_cast<UInt128>(sum < 0 ? -sum : sum), 1, b.exponent - 24);
}

Result referenceMultiply(Parts a, Parts b) {
    if (a.significand == 0 || b.significand == 0) return {};
    // Each factor brings its own 2^-24, hence 48. For 1 * 1 the product is 2^46 with scale 1 + 1 -
    // 48 = -46, and nearest returns 0x800000 with exponent 1.
    return nearest(a.negative != b.negative, UInt128{a.significand} * b.significand, 1,
                   a.exponent + b.exponent - 48);
}

Result referenceDivide(Parts a, Parts b) {
    // The divisor is tested first, so 0 / 0 counts as a division by zero.
    if (b.significand == 0) return {Outcome::DivisionByZero, {}};
    if (a.significand == 0) return {};
    return nearest(a.negative != b.negative, a.significand, b.significand, a.exponent - b.exponent);
}

// --- binary32 ------------------------------------------------------------------------------

// The float of the same value, for values binary32 holds as normal numbers.
bool holdsAsNormalFloat(const Parts& p) {
    // The smallest normal float, 2^-126, is 0x800000 with exponent -125. No upper test is needed,
    // as a Single's top exponent of 127 still fits.
    return p.significand == 0 || p.exponent >= -125;
}

float toFloat(const Parts& p) {
    if (p.significand == 0) return 0.0f;
    // The leading significand bit is implied in binary32 and masked off. The bias is 126 rather
    // than 127 because the significand is read as a fraction from 0.5: 1.0 has exponent 1 and
    // field 127.
    return std::bit_cast<float>((p.negative ? 0x8000'0000u : 0u) |
                                static_cast<std::uint32_t>(p.exponent + 126) << 23 |
                                (p.significand & 0x7F'FFFFu));
}

// The parts of a float result that lies in [2^-126, 2^127), or of a zero.
bool normalFloatBelowTwoTo127(float f, Parts& parts) {
    std::uint32_t bits = std::bit_cast<std::uint32_t>(f);
    std::uint32_t field = (bits >> 23) & 0xFF;
    // The sign is masked out so that -0 and +0 both become the default Parts.
    if ((bits & 0x7FFF'FFFFu) == 0) {
        parts = {};
        return true;
    }
    // Field 0 is left to subnormals here, and 253 corresponds to exponent 127; 254 starts at
    // 2^127, and 255 means infinity or NaN.
    if (field == 0 || field > 253) return false;
    parts = {(bits >> 31) != 0, (bits & 0x7F'FFFFu) | 0x80'0000u, static_cast<int>(field) - 126};
    return true;
}

// --- Operands ------------------------------------------------------------------------------

class OperandGenerator {
  public:
    explicit OperandGenerator(Operation operation, std::uint64_t seed)
        : operation_(operation), random_(seed) {}

    std::pair<Parts, Parts> next() {
        Parts a = operand(anyExponent());
        Parts b = operand(anyExponent());
        // 0 also means that the exponents stay as drawn, so a target that happens to be 0 acts
        // like the first case.
        int target = 0;  // the binary exponent the result should come near
        switch (below(8)) {
            case 0:
                break;  // exponents anywhere
            case 1:
            case 2:
                target = between(-126, 127);
                break;  // results anywhere in the range
            case 3:
                target = between(125, 128);
                break;  // near the top
            case 4:
                target = between(-130, -123);
                break;  // near 2^-126 and below
            default:
                // For Multiply and Divide this makes b.exponent 0, so b lies between 0.5 and 1 in
                // size and the result stays close to a.
                target = a.exponent;
                break;  // close exponents: ties, shortcuts
        }
        if (target != 0) {
            switch (operation_) {
                case Operation::Add:
                    // Sums overflow only from the top binade; they cancel to below 2^-126
                    // only from addends close to it.
                    a.exponent = target >= 125    ? 127
                                 : target <= -123 ? between(-127, -123)
                                                  : target;
                    // Offsets run up to 27 in the middle of the range, so some pairs lie more than
                    // 24 apart and take the shortcut.
                    b.exponent = a.exponent - (target >= 125 || target <= -123 ? between(-2, 3)
                                                                               : between(-3, 27));
                    break;
                case Operation::Multiply:
                    b.exponent = target - a.exponent;
                    break;
                case Operation::Divide:
                    b.exponent = a.exponent - target;
                    break;
            }
        }
        // Reaching the target can push an exponent out of range, as with target 127 and a.exponent
        // -100 in a product. A fresh one then replaces it and the target is given up.
        if (a.exponent < -127 || a.exponent > 127) a.exponent = anyExponent();
        if (b.exponent < -127 || b.exponent > 127) b.exponent = anyExponent();
        // Zeros are put in last, because the steps above would otherwise give them an exponent.
        // Division by zero is reached through b.
        if (below(64) == 0) a = {};
        if (below(64) == 0) b = {};
        return {a, b};
    }

  private:
    // A braced list is evaluated from left to right, so the sign is drawn before the significand
    // and the sequence is repeatable.
    Parts operand(int exponent) { return {below(2) == 1, significand(), exponent}; }

    // Random bits, long runs of ones and of zeros, few bits or nearly all.
    std::uint32_t significand() {
        std::uint32_t fraction = 0;
        switch (below(5)) {
            case 0:
            case 1:
                fraction = static_cast<std::uint32_t>(random_());
                break;
            case 2: {
                bool one = below(2) == 1;
                for (int bit = 22; bit >= 0;) {
                    int run = between(1, 16);
                    // Each run ends after its drawn length or at bit 0, whichever comes first, and
                    // the next one has the opposite bits.
                    for (; run > 0 && bit >= 0; --run, --bit)
                        if (one) fraction |= 1u << bit;
                    one = !one;
                }
                break;
            }
            case 3:
                for (int k = below(4); k > 0; --k) fraction |= 1u << below(23);
                break;
            default:
                fraction = ~0u;
                for (int k = below(4); k > 0; --k) fraction &= ~(1u << below(23));
                break;
        }
        // The leading bit is set in all cases, so the result lies between 2^23 and 2^24 - 1 and
        // never reads as zero.
        return (fraction & 0x7F'FFFFu) | 0x80'0000u;
    }

    int anyExponent() { return between(-127, 127); }
    int between(int low, int high) {
        // Both ends are included, and low must not exceed high. Taking the remainder of the raw
        // output keeps the operands the same with any standard library, which the standard
        // distributions do not promise.
        return low + static_cast<int>(random_() % static_cast<std::uint64_t>(high - low + 1));
    }
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(random_() % n); }

    Operation operation_;
    std::mt19937_64 random_;
};

// --- The test ------------------------------------------------------------------------------

Single toSingle(const Parts& p) {
    return p.significand == 0 ? Single{} : Single::fromParts(p.negative, p.significand, p.exponent);
}

// Brings a returned Single or a thrown RunTimeError into the form of the references. A zero
// becomes the default Result, and an error code other than 6 counts as a division by zero.
Result resultOf(Single (*operation)(Single, Single, ErrorPlace), Single a, Single b) {
    try {
        Single s = operation(a, b, {});
        if (isZero(s)) return {};
        return {Outcome::Value, {s.isNegative(), s.significand(), s.exponent()}};
    } catch (const RunTimeError& error) {
        return {error.code == 6 ? Outcome::Overflow : Outcome::DivisionByZero, {}};
    }
}

struct Tally {
    long pairs = 0;
    long comparedWithHardware = 0;
    long hardwareMismatches = 0;
    long referenceMismatches = 0;
    long overflows = 0;
    long belowTwoToMinus126 = 0;  // non-zero results binary32 cannot hold
    long flushedToZero = 0;       // non-zero exact results below 2^-128
    long shortcuts = 0;           // additions where binary32 differs by the shortcut
};

void runDifferential(Operation operation, Single (*underTest)(Single, Single, ErrorPlace),
                     Single (*exactPath)(Single, Single, ErrorPlace),
                     Result (*reference)(Parts, Parts), float (*hardware)(float, float)) {
    // In another rounding mode the hardware would disagree with the references, which round to
    // nearest even.
    ASSERT_EQ(std::fegetround(), FE_TONEAREST);
    constexpr long Pairs = 1'000'000;
    OperandGenerator generator(operation, 0x5EED'0000 + static_cast<int>(operation));
    Tally tally;
    int reported = 0;
    for (long i = 0; i < Pairs; ++i) {
        auto [a, b] = generator.next();
        Single sa = toSingle(a);
        Single sb = toSingle(b);
        Result expected = reference(a, b);
        Result actual = resultOf(underTest, sa, sb);
        // The exact path alone, on a quarter of the pairs: most of them never reach it.
        Result exact = i % 4 == 0 ? resultOf(exactPath, sa, sb) : expected;
        ++tally.pairs;

        if (expected.outcome == Outcome::Overflow) ++tally.overflows;
        if (expected.outcome == Outcome::Value && expected.value.significand != 0 &&
            expected.value.exponent < -125)
            ++tally.belowTwoToMinus126;
        bool shortcut = operation == Operation::Add && a.significand != 0 && b.significand != 0 &&
                        std::abs(a.exponent - b.exponent) > 24;

        // The exact path is held to the same reference, so for additions it too must return the
        // larger operand when the exponents are more than 24 apart.
        bool referenceMismatch = actual != expected || exact != expected;
        // Where binary32 must give the same: operands and result in its normal range (or
        // zero), no overflow, no shortcut.
        Parts fromHardware;
        bool hardwareMismatch = false;
        if (holdsAsNormalFloat(a) && holdsAsNormalFloat(b) && expected.outcome == Outcome::Value &&
            holdsAsNormalFloat(expected.value) && !shortcut) {
            float f = hardware(toFloat(a), toFloat(b));
            if (normalFloatBelowTwoTo127(f, fromHardware)) {
                ++tally.comparedWithHardware;
                hardwareMismatch = actual.value != fromHardware;
            } else {
                // A zero result of binary32 below 2^-128 is the Single zero too.
                ++tally.flushedToZero;
                // binary32 still has non-zero subnormals where a Single is already zero, 2^-130
                // for example, so the two agree when the reference is zero and f is not.
                hardwareMismatch = !(expected.value.significand == 0 && f != 0);
            }
        } else if (shortcut) {
            float f = hardware(toFloat(a), toFloat(b));
            if (holdsAsNormalFloat(a) && holdsAsNormalFloat(b) &&
                normalFloatBelowTwoTo127(f, fromHardware) && fromHardware != expected.value)
                ++tally.shortcuts;
        }
        if (referenceMismatch) ++tally.referenceMismatches;
        if (hardwareMismatch) ++tally.hardwareMismatches;
        // reported grows only on a mismatch, so the first ten are described while the tally goes
        // on counting all of them.
        if ((referenceMismatch || hardwareMismatch) && ++reported <= 10) {
            // The binary32 part reads "0" when no hardware result was taken over for this pair.
            ADD_FAILURE() << describe(a) << " op " << describe(b) << ": gave " << describe(actual)
                          << ", exact path " << describe(exact) << ", reference "
                          << describe(expected) << ", binary32 " << describe(fromHardware);
        }
    }
    std::printf(
        "%ld pairs: %ld compared with binary32 (%ld mismatches), all with the exact "
        "reference (%ld mismatches); %ld overflows, %ld results below 2^-126, %ld "
        "underflows, %ld shortcuts binary32 misses\n",
        tally.pairs, tally.comparedWithHardware, tally.hardwareMismatches,
        tally.referenceMismatches, tally.overflows, tally.belowTwoToMinus126, tally.flushedToZero,
        tally.shortcuts);
    // These totals fail the test for mismatches beyond the ten described.
    EXPECT_EQ(tally.hardwareMismatches, 0);
    EXPECT_EQ(tally.referenceMismatches, 0);
    // The generator must reach every region where the two arithmetics part.
    EXPECT_GT(tally.comparedWithHardware, Pairs / 2);
    EXPECT_GT(tally.overflows, Pairs / 100);
    EXPECT_GT(tally.belowTwoToMinus126, Pairs / 100);
    // Only additions have the shortcut, so the count stays 0 for the other operations.
    if (operation == Operation::Add) {
        EXPECT_GT(tally.shortcuts, 100);
    }
}

// Passes add, its exact path, the integer reference and the machine's own addition; the lambda
// captures nothing and so converts to the plain function pointer that runDifferential takes.
TEST(SingleAgainstBinary32, Add) {
    runDifferential(Operation::Add, add, addBySignificands, referenceAdd,
                    [](float x, float y) { return x + y; });
}

TEST(SingleAgainstBinary32, Multiply) {
    runDifferential(Operation::Multiply, multiply, multiplyBySignificands, referenceMultiply,
                    [](float x, float y) { return x * y; });
}

TEST(SingleAgainstBinary32, Divide) {
    runDifferential(Operation::Divide, divide, divideBySignificands, referenceDivide,
                    [](float x, float y) { return x / y; });
}

}  // namespace
}  // namespace brisalven

#include "number/parse_number.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "number/powers_of_ten.h"
#include "number/wide.h"
#include "support/typed_lines.h"

namespace brisalven {
namespace {

__extension__ using UInt128Like = unsigned __int128;

using testing::TypedLine;
using testing::TypedOutcome;

// What numeric entry makes of a typed line: the number, then nothing but blanks.
TypedOutcome outcomeOf(const std::string& line, Single& value) {
    try {
        ParsedNumber parsed = parseNumber(line, 0);
        value = parsed.value;
        return skipBlanks(line, parsed.next) == line.size() ? TypedOutcome::Value
                                                            : TypedOutcome::Redo;
    } catch (const RunTimeError& error) {
        EXPECT_EQ(error.code, static_cast<std::uint8_t>(ErrorCode::Overflow));
        return TypedOutcome::Overflow;
    }
}

TEST(ParseNumber, TypedLines) {
    for (const TypedLine& typed : testing::typedLines()) {
        SCOPED_TRACE("typed \"" + typed.keys + "\"");
        Single value;
        TypedOutcome outcome = outcomeOf(typed.keys, value);
        EXPECT_EQ(outcome, typed.outcome);
        if (outcome == TypedOutcome::Value && typed.outcome == TypedOutcome::Value) {
            EXPECT_EQ(value.toBytes(), typed.value.toBytes()) << value.toDouble();
        }
    }
}

// Below binary32's normal range a Single still has all 24 bits.
TEST(ParseNumber, ThreeTimesTenToTheMinus39IsNotZero) {
    Single value = parseNumber("3E-39", 0).value;
    EXPECT_NEAR(value.toDouble(), 3e-39, 3e-39 * 0x1p-23);
}

TEST(ParseNumber, ZeroNeverCarriesASign) {
    for (const char* line : {"-0", "-", "-0.000", "-0E5", "-&H0"}) {
        Single value = parseNumber(line, 0).value;
        EXPECT_TRUE(isZero(value)) << line;
        EXPECT_FALSE(value.isNegative()) << line;
    }
}

TEST(ParseNumber, StopsAtTheFirstCharacterItDoesNotUse) {
    struct Case {
        std::string line;
        std::size_t start;
        double value;
        std::size_t next;
    };
    const std::vector<Case> cases{
        {"12 FT", 0, 12, 3},    // the blanks before the unit are skipped
        {"1.2.3", 0, 1.2f, 3},  // a second point ends the number
        {"5E2!", 0, 500, 3},    // no suffix after an exponent
        {"1E2.5", 0, 100, 3},   // a point in the exponent ends it
        {"12%5", 0, 12, 3},     // no exponent after a suffix
        {"&O18", 0, 1, 3},      // 8 is no octal digit
        {"&HG", 0, 0, 2},       // no digits give 0
        {"ab 42 x", 2, 42, 6},  // from a start position
        {"7\t\n", 0, 7, 3},     // tab and line feed are blanks
        {std::string("12\0"
                     "34",
                     5),
         0, 12, 2},  // a 0 byte ends the line
        {std::string("1 \0 4", 5), 0, 1, 2},
        {"99", 7, 0, 2},  // a start beyond the end is the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("line \"" + c.line + "\" from " + std::to_string(c.start));
        ParsedNumber parsed = parseNumber(c.line, c.start);
        EXPECT_EQ(parsed.value.toDouble(), static_cast<double>(static_cast<float>(c.value)));
        EXPECT_EQ(parsed.next, c.next);
    }
}

TEST(ParseNumber, RadixFormsAreSixteenBitTwosComplement) {
    struct Case {
        const char* line;
        double value;
    };
    for (const Case c : {Case{"&H8000", -32768}, Case{"&H7FFF", 32767}, Case{"&O177777", -1},
                         Case{"&O100000", -32768}, Case{"& h 1 f", 31}, Case{"&", 0},
                         Case{"&O7E-1", 0.7f}, Case{"&HFF%", 255}, Case{"&hfffe", -2}}) {
        EXPECT_EQ(parseNumber(c.line, 0).value.toDouble(),
                  static_cast<double>(static_cast<float>(c.value)))
            << c.line;
    }
    for (const char* line : {"&O200000", "&HFFFFF", "&H123456", "&O1E39"})
        EXPECT_THROW(parseNumber(line, 0), RunTimeError) << line;
}

TEST(ParseNumber, ExponentDigitsStopGrowingAt32767) {
    // Without the cap the exponent would wrap around and come out small or negative.
    EXPECT_THROW(parseNumber("1E4294967297", 0), RunTimeError);
    EXPECT_TRUE(isZero(parseNumber("1E-4294967297", 0).value));
    // The digits after the point are counted exactly against a capped exponent.
    std::string line = "0." + std::string(32770, '0') + "1E32767";
    EXPECT_EQ(parseNumber(line, 0).value.toDouble(), static_cast<double>(1e-4f));
    std::string many = "1" + std::string(40, '0') + "E-40";
    EXPECT_EQ(parseNumber(many, 0).value.toDouble(), 1.0);
}

// Digits past about 1.8E18 are dropped: before the point each one still counts as a power of
// ten, after it not at all, and a non-zero one is remembered in the lowest bit.
TEST(ParseNumber, DroppedDigitsKeepTheScaleAndTheRounding) {
    struct Case {
        std::string line;
        double value;
    };
    const std::vector<Case> cases{
        {"1" + std::string(30, '0'), static_cast<double>(1e30f)},
        {"1" + std::string(30, '0') + "." + std::string(30, '9'), static_cast<double>(1e30f)},
        {"0." + std::string(40, '3'), static_cast<double>(1.0f / 3.0f)},
        {std::string(38, '9'), static_cast<double>(1e38f)},
        // 2^63 + 2^39 + 128: its 56 bits are a tie that goes down to the even 2^63 + 2^39,
        // itself a tie for 24 bits, which goes down to 2^63. A dropped non-zero digit after the
        // point tips the first rounding up, and the second with it.
        {"9223372586610589824.0", 0x1p63},
        {"9223372586610589824.1", 0x1p63 + 0x1p40},
        {"9223372586610589824.01", 0x1p63 + 0x1p40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(parseNumber(c.line, 0).value.toDouble(), c.value);
    }
    EXPECT_THROW(parseNumber(std::string(39, '9'), 0), RunTimeError);
}

// The wide format rounds to 56 bits before the Single rounding: a tail too small for 56 bits is
// lost, and 16777217.000000000001 becomes the tie 16777217, which goes to even.
TEST(ParseNumber, WideFormatRoundsTo56BitsFirst) {
    EXPECT_EQ(parseNumber("16777217.000000000001", 0).value.toDouble(), 16777216.0);
    EXPECT_EQ(parseNumber("16777217.00000001", 0).value.toDouble(), 16777218.0);
    EXPECT_EQ(parseNumber("-16777219", 0).value.toDouble(), -16777220.0);
}

TEST(ParseNumber, ResultsBelowTheRangeBecomeZeroAndAboveOverflow) {
    EXPECT_EQ(parseNumber("2.9387359E-39", 0).value.toDouble(), 0x1p-128);
    EXPECT_TRUE(isZero(parseNumber("1.4E-39", 0).value));
    EXPECT_TRUE(isZero(parseNumber("1469367938527859384960920671527807097273E-78", 0).value));
    EXPECT_EQ(parseNumber("1.7014117E38", 0).value.toDouble(), 0x1.fffffep126);
    EXPECT_THROW(parseNumber("1.7014118E38", 0), RunTimeError);
    EXPECT_THROW(parseNumber("170141183460469231731687303715884105728", 0), RunTimeError);
}

// Digits that read as one integer below 2^24 with a power of ten from -10 to 10: one correctly
// rounded multiplication or division, which is what the C library gives.
TEST(ParseNumber, AgreesWithStrtofForShortDecimals) {
    std::mt19937 random(20241222);
    std::uniform_int_distribution<std::uint32_t> digitsDistribution(1, (1u << 24) - 1);
    std::uniform_int_distribution<int> powerDistribution(-10, 10);
    for (int i = 0; i < 20000; ++i) {
        std::uint32_t digits = digitsDistribution(random);
        if (i % 3 == 0) digits >>= random() % 24;  // short ones too
        if (digits == 0) digits = 1;
        int power = powerDistribution(random);
        std::string text = std::to_string(digits);
        // Put the point somewhere in or before the digits and make up with the exponent.
        int after = static_cast<int>(random() % (text.size() + 1));
        // Built by appending: string insertion trips a -Wrestrict false positive of g++ 12
        // at -O3.
        std::string line = random() % 4 == 0 ? "-" : "";
        const std::size_t pointAt = text.size() - static_cast<std::size_t>(after);
        line += text.substr(0, pointAt);
        if (after > 0) line += '.';
        line += text.substr(pointAt);
        int exponent = power + after;
        if (exponent != 0 || random() % 2 == 0) {
            line += random() % 2 ? 'E' : 'd';
            line += std::to_string(exponent);
        }
        SCOPED_TRACE(line);
        std::string cLine = line;
        for (auto& ch : cLine)
            if (ch == 'd') ch = 'e';
        float expected = std::strtof(cLine.c_str(), nullptr);
        ParsedNumber parsed = parseNumber(line, 0);
        ASSERT_EQ(parsed.value.toDouble(), static_cast<double>(expected));
        ASSERT_EQ(parsed.next, line.size());
    }
}

// The Single that the wide format gives for digits * 10^power, step by step: the digits to 56
// bits, the product or the quotient to 56 bits, then to 24.
Single byWideSteps(bool negative, std::uint64_t digits, int power) {
    Wide x = wideFromInteger(digits);
    x.negative = negative;
    if (power > 0) x = multiplyWide(x, PowersOfTen[static_cast<std::size_t>(power)]);
    if (power < 0) x = divideWide(x, PowersOfTen[static_cast<std::size_t>(-power)]);
    return singleFromWide(x);
}

void expectWideSteps(bool negative, std::uint64_t digits, int power) {
    const std::string line =
        (negative ? "-" : "") + std::to_string(digits) + "E" + std::to_string(power);
    SCOPED_TRACE(line);
    bool overflows = false;
    Single expected;
    try {
        expected = byWideSteps(negative, digits, power);
    } catch (const RunTimeError&) {
        overflows = true;
    }
    if (overflows) {
        EXPECT_THROW(parseNumber(line, 0), RunTimeError);
    } else {
        EXPECT_EQ(parseNumber(line, 0).value.toBytes(), expected.toBytes());
    }
}

// Digits of more than 24 bits meet the table at full width; the reading takes a shorter way
// wherever the result is clear of a tie, and must land where the wide steps do.
TEST(ParseNumber, LongDigitsLandWhereTheWideStepsDo) {
    std::mt19937_64 random(1224);
    for (int i = 0; i < 100000; ++i) {
        const int bits = 25 + static_cast<int>(random() % 40);  // 25 to 64 bits
        std::uint64_t digits = random() >> (64 - bits) | std::uint64_t{1} << (bits - 1);
        const int power = static_cast<int>(random() % 77) - 38;
        expectWideSteps(i % 2 == 0, digits, power);
    }
}

// Values exactly halfway between two Singles, and their neighbours, as digits and a power of
// ten: halfway values are u * 2^j with u odd and of 25 bits.
TEST(ParseNumber, LongDigitsNearATieLandWhereTheWideStepsDo) {
    std::mt19937_64 random(2412);
    auto oddOf25Bits = [&](std::uint64_t multipleOf) {
        std::uint64_t low = ((std::uint64_t{1} << 24) + multipleOf - 1) / multipleOf;
        std::uint64_t t = low + random() % ((std::uint64_t{1} << 25) / multipleOf - low);
        return (t | 1) * multipleOf < (std::uint64_t{1} << 25) ? (t | 1) * multipleOf
                                                               : ((t - 1) | 1) * multipleOf;
    };
    std::uint64_t five = 1;
    for (int n = 1; n <= 13; ++n) {
        five *= 5;
        for (int i = 0; i < 200; ++i) {
            // A power n: u a multiple of 5^n, so that u * 2^j / 10^n is whole for j >= n.
            if (five < (std::uint64_t{1} << 23)) {
                const std::uint64_t u = oddOf25Bits(five);
                for (int j = n; j < n + 8; ++j) {
                    const std::uint64_t digits = (u / five) << (j - n);
                    if (digits < (std::uint64_t{1} << 24) || digits >= (std::uint64_t{1} << 56))
                        continue;
                    for (std::uint64_t d : {digits - 1, digits, digits + 1})
                        expectWideSteps(false, d, n);
                }
            }
            // A power -n: the digits u * 2^j * 10^n, whole for j >= -n, below 2^56.
            const std::uint64_t u = oddOf25Bits(1);
            for (int j = -n; j < -n + 8; ++j) {
                const UInt128Like product = UInt128Like{u} * five << (j + n);
                if (product >= (UInt128Like{1} << 56)) break;
                const auto digits = static_cast<std::uint64_t>(product);
                for (std::uint64_t d : {digits - 1, digits, digits + 1})
                    expectWideSteps(true, d, -n);
            }
        }
    }
}

}  // namespace
}  // namespace brisalven

namespace brisalven {
namespace {

// Too large told without a throw where the reading itself sees it; the scaling's own overflow
// (a value at the edge of the range) is still the arithmetic's error.
TEST(ParseNumberInRange, TellsTooLargeByNoResult) {
    for (const char* line : {"1E39", "0E39", "1E99999", "&H10000", "&O200000", "&O1E39"}) {
        EXPECT_FALSE(parseNumberInRange(line).has_value()) << line;
        EXPECT_THROW(parseNumber(line), RunTimeError) << line;
    }
    EXPECT_FALSE(parseNumberInRange(std::string(250, '9')).has_value());
    EXPECT_THROW(parseNumberInRange("2E38"), RunTimeError);
    EXPECT_THROW(parseNumberInRange(std::string(41, '9')), RunTimeError);  // 19 digits, E = 22
    const std::optional<ParsedNumber> parsed = parseNumberInRange(" 1E38 x", 0);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->value, parseNumber("1E38").value);
    EXPECT_EQ(parsed->next, 6u);
}

// Digits past the kept ones only count, eight at a time or one by one, blanks among them: the
// lines of each pair differ only where the rule cannot tell them apart.
TEST(ParseNumber, DroppedDigitsCountWhereverTheyStand) {
    const std::string zeros(30, '0');
    const std::string kept = "16777217" + zeros;
    struct Pair {
        std::string line, same;
    };
    for (const Pair& p : {
             // A dropped digit other than 0: where it stands does not matter, nor which it is.
             Pair{kept + "1E-31", kept.substr(0, 25) + "7" + zeros.substr(0, 13) + "E-31"},
             Pair{kept + "00000000300000000E-47", kept + "9" + std::string(16, '0') + "E-47"},
             // Blanks among the dropped digits are skipped.
             Pair{kept + " 0 0\t0\n1E-34", kept + "0001E-34"},
             Pair{kept + "0000 0000 0000E-42", kept + "000000000000E-42"},
             // After the point a dropped digit adds nothing to the power.
             Pair{kept + ".00000000000000000E-30", kept + "E-30"},
             Pair{kept + ".00000000000000001E-30", kept + ".1E-30"},
         }) {
        EXPECT_EQ(parseNumber(p.line).value, parseNumber(p.same).value) << p.line;
        EXPECT_EQ(parseNumber(p.line).next, p.line.size()) << p.line;
    }
    EXPECT_EQ(parseNumber("1" + zeros + zeros + "E-60").value.toDouble(), 1.0);
    EXPECT_EQ(parseNumber("1" + zeros + zeros + ".999E-60").value.toDouble(), 1.0);
    // The run ends at what is neither a digit nor a blank, eight at a time or not.
    EXPECT_EQ(parseNumber("1" + zeros + "12345678x").next, 39u);
    EXPECT_EQ(parseNumber("1" + zeros + "1234567,").next, 38u);
}

}  // namespace
}  // namespace brisalven

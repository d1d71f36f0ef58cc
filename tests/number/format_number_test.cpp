/*
 * Checks the text that formatNumber makes of a Single, first on a table of worked values and then
 * on a sweep over the binary exponents. The sweep serves two tests: one holds shortenedProduct
 * against the same product in exact integers and allows a difference of one unit, the other
 * rebuilds the digits from shortenedProduct and compares them with those read back from the text.
 * The second test takes the product as given, so only the first says how close it is.
 */
#include "number/format_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tests/number/exact_integer.h"

namespace brisalven {
namespace {

using testing::ExactInteger;

// The Single holding a binary32 value of the normal range.
Single fromFloat(float value) {
    // frexp gives a fraction in [0.5, 1), so scaling by 2^24 makes a whole number from 2^23 to
    // 2^24 - 1 and the cast drops nothing: 0.5f becomes 0x800000 with exponent 0. A zero would
    // give a significand without its leading bit, so the zero row uses Single{}.
    int exponent = 0;
    float fraction = std::frexp(std::fabs(value), &exponent);
    auto significand = static_cast<std::uint32_t>(std::ldexp(fraction, 24));
    return Single::fromParts(value < 0, significand, exponent);
}

Single quotient(std::int32_t dividend, std::int32_t divisor) {
    return divide(Single::fromInteger(dividend), Single::fromInteger(divisor));
}

// A Single is significand * 2^(exponent - 24): this one is (2^24 - 1) * 2^103, just below 2^127,
// and the next is 2^23 * 2^-151 = 2^-128.
const Single Largest = Single::fromParts(false, 0xFFFFFF, 127);
const Single Smallest = Single::fromParts(false, 0x800000, -127);

TEST(FormatNumber, WorkedExamples) {
    struct Row {
        const char* what;
        Single value;
        std::string text;  // sign character and body
    };
    // Below one, the rows keep the fixed form while seven decimals hold all the digits: .0123456
    // has seven, but 0.01234567 would need eight and turns into 1.234567E-02. Whole numbers change
    // over at 10000000.
    const std::vector<Row> rows{
        {"12345", Single::fromInteger(12345), " 12345"},
        {"12345 / 12000", quotient(12345, 12000), " 1.02875"},
        {"0", Single{}, " 0"},
        {"600000", Single::fromInteger(600000), " 600000"},
        {"600000 / 12000", quotient(600000, 12000), " 50"},
        {"9999999", Single::fromInteger(9999999), " 9999999"},
        {"10000000", Single::fromInteger(10000000), " 1E+07"},
        {"10000000 / 12000", quotient(10000000, 12000), " 833.3333"},
        {"12345678", Single::fromInteger(12345678), " 1.234568E+07"},
        {"123456789, stored as 123456792", Single::fromInteger(123456789), " 1.234568E+08"},
        {"30 / 12000", quotient(30, 12000), " .0025"},
        {"1 / 12000", quotient(1, 12000), " 8.333333E-05"},
        {"2 / 12000", quotient(2, 12000), " 1.666667E-04"},
        {"0.0000001", fromFloat(0.0000001f), " .0000001"},
        {"0.00000015", fromFloat(0.00000015f), " 1.5E-07"},
        {"0.1234567", fromFloat(0.1234567f), " .1234567"},
        {"0.01234567", fromFloat(0.01234567f), " 1.234567E-02"},
        {"0.0123456", fromFloat(0.0123456f), " .0123456"},
        {"3.41", fromFloat(3.41f), " 3.41"},
        {"-5", Single::fromInteger(-5), "-5"},
        {"-0.5", fromFloat(-0.5f), "-.5"},
        {"326.2314453125", fromFloat(326.2314453125f), " 326.2315"},
        {"1234567.5", fromFloat(1234567.5f), " 1234568"},
        {"12345665", Single::fromInteger(12345665), " 1.234567E+07"},
        {"largest", Largest, " 1.701412E+38"},
        {"smallest", Smallest, " 2.938736E-39"},
        // Edge cases
        {"0.1", fromFloat(0.1f), " .1"},
        {"0.5", fromFloat(0.5f), " .5"},
        {"-largest", Single::fromParts(true, 0xFFFFFF, 127), "-1.701412E+38"},
        {"-smallest", Single::fromParts(true, 0x800000, -127), "-2.938736E-39"},
        {"1", Single::fromInteger(1), " 1"},
        {"9999999.5 rounds up out of seven digits", fromFloat(9999999.5f), " 1E+07"},
        {"99999992 keeps seven nines", Single::fromInteger(99999992), " 9.999999E+07"},
        {"0.00000001", fromFloat(0.00000001f), " 1E-08"},
        {"1.5E-07 is too long for fixed", fromFloat(1.5e-7f), " 1.5E-07"},
        {"0.0000012 still fixed", fromFloat(0.0000012f), " .0000012"},
        {"0.00000123", fromFloat(0.00000123f), " 1.23E-06"},
        {"1E+10", fromFloat(1e10f), " 1E+10"},
        {"2^-127", Single::fromParts(false, 0x800000, -126), " 5.877472E-39"},
        {"1E+38", fromFloat(1e38f), " 1E+38"},
        // The lost low half of a partial product still counts: without it 3.007776E-39.
        {"8585684 * 2^-151", Single::fromParts(false, 8585684, -127), " 3.007777E-39"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(formatNumber(row.value), row.text) << row.what;
    }
}

// |v| * 10^k rounded to the nearest whole number, from exact integers.
ExactInteger exactlyScaled(Single value, int k) {
    int shift = value.exponent() - 24;  // |v| = m * 2^shift
    ExactInteger numerator = value.significand();
    ExactInteger denominator = 1;
    if (k >= 0)
        numerator = numerator * ExactInteger::powerOf(10, k);
    else
        denominator = ExactInteger::powerOf(10, -k);
    if (shift >= 0)
        numerator = numerator.shiftedLeft(shift);
    else
        denominator = denominator.shiftedLeft(-shift);
    // Adding half a denominator before dividing rounds to nearest, halves upwards: 5 / 2 becomes
    // (10 + 2) / 4 = 3.
    return (numerator.shiftedLeft(1) + denominator) / denominator.shiftedLeft(1);
}

// The digits and the place of the point that a body shows: |v| = 0.d1...dn * 10^place.
struct ShownDigits {
    std::string digits;
    int place = 0;
    friend bool operator==(const ShownDigits&, const ShownDigits&) = default;
};

// Zeros at both ends are dropped, so fixed and exponent forms of one value compare equal.
// "1.234568E+07" gives digits 1234568 and place 1 + 7 = 8; ".0025" has its point at 0 and two
// leading zeros, so it gives 25 and place -2.
ShownDigits shownDigits(const std::string& body) {
    ShownDigits shown;
    std::size_t e = body.find('E');
    std::string mantissa = body.substr(0, e);
    std::size_t point = mantissa.find('.');
    std::string all = mantissa;
    if (point != std::string::npos) all.erase(point, 1);
    int place = static_cast<int>(point == std::string::npos ? mantissa.size() : point);
    std::size_t first = all.find_first_not_of('0');
    place -= static_cast<int>(first);
    // The body must hold a non-zero digit: for "0" first would be npos and substr would throw. The
    // sweep contains no zero.
    all = all.substr(first);
    all.erase(all.find_last_not_of('0') + 1);
    if (e != std::string::npos) place += std::stoi(body.substr(e + 1)) - 0;
    shown.digits = all;
    shown.place = place;
    return shown;
}

// What N says: its first seven digits, raised by one when the eighth is 5 or more.
ShownDigits digitsOf(std::uint32_t n, int k) {
    std::string text = std::to_string(n);
    // |v| is n / 10^k, so the point stands k digits from the right end of n. For 12345678, k is 1
    // and n is 123456780: nine digits less one give place 8.
    int place = static_cast<int>(text.size()) - k;
    std::uint32_t seven = static_cast<std::uint32_t>(std::stoul(text.substr(0, 7)));
    // Needs n to have at least eight digits, which the lower bound 2^24 on the product ensures. A
    // ninth digit has no say.
    if (text[7] >= '5') ++seven;
    std::string digits = std::to_string(seven);
    // 9999999 raised by one becomes 10000000, an eighth digit that moves the point one place; the
    // zeros then fall away and leave "1".
    if (digits.size() > 7) ++place;
    digits.erase(digits.find_last_not_of('0') + 1);
    return {digits, place};
}

std::vector<Single> valuesAcrossTheRange() {
    std::vector<Single> values;
    // The fixed seed gives both tests the same values on every run.
    std::mt19937 random(7);
    for (int exponent = -127; exponent <= 127; ++exponent) {
        for (std::uint32_t m : {0x800000u, 0x800001u, 0xFFFFFFu, 0xCCCCCDu, 0x9C4000u})
            values.push_back(Single::fromParts(false, m, exponent));
        for (int i = 0; i < 24; ++i)
            values.push_back(
                Single::fromParts(i % 2 == 1, 0x800000u | (random() & 0x7FFFFFu), exponent));
    }
    // Powers of ten and their neighbours, where the digits are most often near a boundary.
    for (int n = -38; n <= 38; ++n) {
        float power = std::pow(10.0f, static_cast<float>(n));
        // Smaller powers lie outside the normal range that fromFloat expects; this leaves out
        // 10^-38.
        if (power < 0x1p-126f) continue;
        values.push_back(fromFloat(power));
        values.push_back(fromFloat(std::nextafter(power, 0.0f)));
        values.push_back(fromFloat(std::nextafter(power, 1e38f * 1.5f)));
    }
    return values;
}

// The shortened product can miss the exact one by a unit, and some do.
TEST(FormatNumber, ShortenedProductIsWithinOneUnitOfTheExactProduct) {
    int misses = 0;
    for (Single value : valuesAcrossTheRange()) {
        SCOPED_TRACE(std::to_string(value.significand()) + " * 2^" +
                     std::to_string(value.exponent() - 24));
        ScaledDigits scaled = shortenedProduct(value);
        // |v| lies in [2^b, 2^(b+1)) and 10^k * 2^b in [2^24, 10 * 2^24), so the product stays
        // below 20 * 2^24 = 335544320.
        ASSERT_GE(scaled.digits, 16777216u);
        ASSERT_LT(scaled.digits, 335544320u);
        // k is the smallest power with 10^k * 2^b >= 2^24.
        int b = value.exponent() - 1;
        // Tests 10^k * 2^b >= 2^24 with negative powers moved to the other side, so no fraction
        // arises.
        auto reaches = [&](int k) {
            ExactInteger left = k >= 0 ? ExactInteger::powerOf(10, k) : ExactInteger(1);
            ExactInteger right = k >= 0 ? ExactInteger(1) : ExactInteger::powerOf(10, -k);
            if (b >= 0)
                left = left.shiftedLeft(b);
            else
                right = right.shiftedLeft(-b);
            return right.shiftedLeft(24) <= left;
        };
        EXPECT_TRUE(reaches(scaled.power));
        EXPECT_FALSE(reaches(scaled.power - 1));
        ExactInteger exact = exactlyScaled(value, scaled.power);
        std::uint64_t r = exact.low64();
        ASSERT_LT(exact.bitLength(), 40);
        // Both bounds are written as sums, because an unsigned difference would wrap when the
        // product is the smaller one.
        EXPECT_LE(scaled.digits, r + 1);
        EXPECT_GE(scaled.digits + 1, r);
        if (r != scaled.digits) ++misses;
    }
    EXPECT_GT(misses, 0);
}

TEST(FormatNumber, PrintedDigitsFollowTheShortenedProduct) {
    for (Single value : valuesAcrossTheRange()) {
        std::string text = formatNumber(value);
        SCOPED_TRACE(text);
        // The longest form is a sign, eight characters such as 1.234568 and four such as E+38, 13
        // in all.
        ASSERT_LE(text.size(), 13u);
        EXPECT_EQ(text[0], value.isNegative() ? '-' : ' ');
        ScaledDigits scaled = shortenedProduct(value);
        // The expected digits come from the shortened product, not the exact one, since a miss of
        // one unit can change the last printed digit.
        EXPECT_EQ(shownDigits(text.substr(1)), digitsOf(scaled.digits, scaled.power));
    }
}

}  // namespace
}  // namespace brisalven

#include "number/format_number.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "number/powers_of_ten.h"

namespace brisalven {

namespace {

constexpr int LowestBinaryExponent = -128;  // b of 2^-128
constexpr int HighestBinaryExponent = 126;  // b of the largest Single
constexpr int DigitsBits = 24;

// For each b, the smallest k with 10^k * 2^b >= 2^24, so that |v| * 10^k has 8 or 9 digits.
// 10^k reaches 2^(24-b) exactly when its binary exponent is at least 25 - b.
constexpr auto PowerForBinaryExponent = [] {
    std::array<int, HighestBinaryExponent - LowestBinaryExponent + 1> table{};
    for (int b = LowestBinaryExponent; b <= HighestBinaryExponent; ++b) {
        int k = LowestPowerOfTen;
        while (widePowerOfTen(k).exponent < DigitsBits + 1 - b) ++k;
        table[static_cast<std::size_t>(b - LowestBinaryExponent)] = k;
    }
    return table;
}();

constexpr std::array<std::uint32_t, 10> DecimalUnits{
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

constexpr std::uint32_t SevenDigitsLimit = 10000000;
constexpr int PrintedDigits = 7;
constexpr std::size_t Word = 8;  // characters copied at once: the seven digits and one more
// The most written: the sign, a 0 and the point, six zeros behind it and a word of digits.
static_assert(NumberTextRoom >= 1 + 2 + (PrintedDigits - 1) + Word);

}  // namespace

ScaledDigits shortenedProduct(Single value) {
    std::uint32_t m = value.significand();
    int b = value.exponent() - 1;
    int k = PowerForBinaryExponent[static_cast<std::size_t>(b - LowestBinaryExponent)];
    const Wide& power = widePowerOfTen(k);

    // Only the upper 32 bits of the power's significand take part, and of the partial products
    // only those that reach the upper 32 bits of the result; a lost low half leaves a sticky bit.
    auto t = static_cast<std::uint32_t>(power.significand >> (WideBits - 32));
    std::uint64_t th = t >> 8;
    std::uint64_t tl = t & 0xFF;
    std::uint64_t q = (th * m) >> 16;
    if ((((th & 0xFFFF) * (m & 0xFFFF)) & 0xFFFF) != 0) q |= 1;
    q += (tl * (m >> 16)) >> 8;
    q &= 0xFFFFFFFF;

    int s = b + power.exponent - 23;
    std::uint64_t shifted = q << s;
    auto digits = static_cast<std::uint32_t>(shifted >> 8);
    auto fraction = static_cast<std::uint32_t>(shifted & 0xFF);
    if (fraction > 128 || (fraction == 128 && (digits & 1) != 0)) ++digits;
    return {digits, k};
}

char* formatNumberInto(Single value, char* out, NumberSpelling spelling) {
    const bool machine = spelling == NumberSpelling::Machine;
    if (value.isNegative()) {
        *out++ = '-';
    } else if (!machine) {
        *out++ = ' ';
    }
    if (isZero(value)) {
        *out++ = '0';
        return out;
    }

    // Seven digits, rounded on the first dropped digit alone. The first eight digits are taken
    // by a constant divisor, which the compiler turns into a multiplication.
    auto [scaled, power] = shortenedProduct(value);
    const bool nineDigits = scaled >= DecimalUnits[8];
    int place = (nineDigits ? 9 : 8) - power;  // digits before the point
    const std::uint32_t eight = nineDigits ? scaled / 10 : scaled;
    std::uint32_t seven = eight / 10;
    if (eight % 10 >= 5) ++seven;
    if (seven == SevenDigitsLimit) {
        seven /= 10;
        ++place;
    }

    // The digits in two groups, each worked out on its own rather than one division after
    // another; the divisors are constants, which the compiler turns into multiplications.
    const std::uint32_t high = seven / 10000;
    const std::uint32_t low = seven % 10000;
    // Padded with zeros: the text is put together from copies of whole words, each cut short
    // by where the next one starts, rather than a loop over a count of digits.
    std::array<char, 2 * Word> digit{
        static_cast<char>('0' + high / 100),     static_cast<char>('0' + high / 10 % 10),
        static_cast<char>('0' + high % 10),      static_cast<char>('0' + low / 1000),
        static_cast<char>('0' + low / 100 % 10), static_cast<char>('0' + low / 10 % 10),
        static_cast<char>('0' + low % 10)};
    std::fill(digit.begin() + PrintedDigits, digit.end(), '0');
    // Less the zeros behind the last digit shown.
    const int n = PrintedDigits - (low % 10 == 0) - (low % 100 == 0) - (low % 1000 == 0) -
                  (low == 0) - (low == 0 && high % 10 == 0) - (low == 0 && high % 100 == 0);

    auto copyWord = [](char* to, const char* from) { std::memcpy(to, from, Word); };
    if (place <= PrintedDigits && place - n >= -PrintedDigits) {
        if (place >= n) {  // the digits shown, then zeros up to the point
            copyWord(out, digit.data());
            return out + place;
        }
        if (place > 0) {
            copyWord(out, digit.data());
            out[place] = '.';
            copyWord(out + place + 1, digit.data() + place);
            return out + n + 1;
        }
        if (machine) *out++ = '0';
        out[0] = '.';
        copyWord(out + 1, digit.data() + PrintedDigits);  // zeros
        copyWord(out + 1 - place, digit.data());
        return out + 1 - place + n;
    }
    out[0] = digit[0];
    out[1] = '.';
    copyWord(out + 2, digit.data() + 1);
    out += n > 1 ? n + 1 : 1;
    int exponent = place - 1;
    out[0] = machine ? 'e' : 'E';
    out[1] = exponent < 0 ? '-' : '+';
    if (exponent < 0) exponent = -exponent;
    out[2] = static_cast<char>('0' + exponent / 10);
    out[3] = static_cast<char>('0' + exponent % 10);
    return out + 4;
}

std::string formatNumber(Single value) {
    char text[NumberTextRoom];
    return std::string(text, formatNumberInto(value, text));
}

}  // namespace brisalven

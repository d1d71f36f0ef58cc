#include "number/parse_number.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>

#include "number/powers_of_ten.h"
#include "number/wide.h"
#include "runtime/byte_words.h"

namespace brisalven {

namespace {

// The first character of a line by the reading rule, not yet taken: blanks are skipped and
// lower-case letters read as upper-case ones; 0 stands for the end of the line.
struct LineReader {
    std::string_view line;
    std::size_t position;

    unsigned char peek() {
        position = skipBlanks(line, position);
        if (position >= line.size()) return 0;
        auto c = static_cast<unsigned char>(line[position]);
        return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
    }
    void take() { ++position; }
};

bool isDecimalDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// The value of c as a digit of the radix, or -1.
int digitValue(unsigned char c, unsigned radix) {
    unsigned value = 99;
    if (c >= '0' && c <= '9') value = c - '0';
    if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    return value < radix ? static_cast<int>(value) : -1;
}

// The powers of ten of the table as Singles, for numbers whose digits fit in 24 bits.
const std::array<Single, 56> SinglePowersOfTen = [] {
    std::array<Single, 56> table{};
    for (std::size_t n = 0; n < table.size(); ++n) table[n] = singleFromWide(PowersOfTen[n]);
    return table;
}();

// The digits once they stop fitting in 24 bits go on to 64; from here on digits are dropped
// (and a non-zero one leaves its trace in the lowest bit).
constexpr std::uint64_t SingleDigitsLimit = std::uint64_t{1} << 24;
constexpr std::uint64_t DropDigitsFrom = std::uint64_t{6553} << 48;
constexpr std::int64_t HighestPowerInRange = 38;
constexpr std::int64_t LowestPowerInTable = -55;
constexpr std::int32_t LargestExponentDigits = 32767;

// x * 2^-128, exact: x is a whole number, so its exponent stays in range.
Single lowerBySingleScale(Single x) {
    return Single::fromParts(x.isNegative(), x.significand(), x.exponent() - PowersOfTenScale);
}

// Division by an entry of the table through its reciprocal: floor(2^119 / d) for the entry's
// significand d. For n >= 1 every d lies strictly above 2^55, so the reciprocal fits in 64 bits
// and the quotient it gives is the exact one or one below it, which the remainder settles.
constexpr int ReciprocalShift = 2 * WideBits + 7;
const std::array<std::uint64_t, 56> PowerOfTenReciprocals = [] {
    std::array<std::uint64_t, 56> table{};
    for (std::size_t n = 1; n < table.size(); ++n)
        table[n] = static_cast<std::uint64_t>((UInt128{1} << ReciprocalShift) /
                                              PowersOfTen[n].significand);
    return table;
}();

constexpr bool powersAboveTheirBinade() {
    for (std::size_t n = 1; n < PowersOfTen.size(); ++n)
        if (PowersOfTen[n].significand == std::uint64_t{1} << (WideBits - 1)) return false;
    return true;
}
static_assert(powersAboveTheirBinade(), "the reciprocals need every divisor above 2^55");

// x / PowersOfTen[n] rounded to 56 bits, n >= 1: the same as divideWide.
Wide divideByPowerOfTen(const Wide& x, std::size_t n) {
    constexpr int ExtraBits = 2;  // as divideWide: the half bit of the quotient is exact
    constexpr int NumeratorShift = WideBits + ExtraBits;
    const std::uint64_t divisor = PowersOfTen[n].significand;
    auto quotient = static_cast<std::uint64_t>(
        (UInt128{x.significand} * PowerOfTenReciprocals[n]) >> (ReciprocalShift - NumeratorShift));
    // The remainder is below twice the divisor, so it is exact in 64 bits modulo 2^64.
    std::uint64_t remainder = (x.significand << NumeratorShift) - quotient * divisor;
    if (remainder >= divisor) {
        ++quotient;
        remainder -= divisor;
    }
    return roundToWide(x.negative, quotient, remainder != 0,
                       x.exponent - PowersOfTen[n].exponent - NumeratorShift);
}

// The shortcut for digits that fill more than 24 bits and fit in 56 (so that their Wide is
// exact): an estimate of the quotient or the product close enough to the exact one that, away
// from a tie between two Singles, plain rounding of the estimate gives what the Wide rounding
// and then the Single rounding give. `slack` bounds, in units of the estimate, how far the
// exact value and then its Wide rounding can lie from it; within that distance of a tie, or
// out of the plain range, nothing, and the exact route decides.
std::optional<Single> singleClearOfTies(bool negative, std::uint64_t estimate,
                                        std::uint64_t slack, int scale) {
    const int width = std::bit_width(estimate);
    const int shift = width - SingleSignificandBits;
    const std::uint64_t low = estimate & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (low + slack >= half && low <= half + slack) return std::nullopt;
    auto significand = static_cast<std::uint32_t>(estimate >> shift) + (low > half ? 1u : 0u);
    int exponent = width + scale;
    if (significand >> SingleSignificandBits) {
        significand >>= 1;
        ++exponent;
    }
    if (exponent > SingleMaxExponent || exponent < SingleMinExponent + 2) return std::nullopt;
    return Single::fromParts(negative, significand, exponent);
}

constexpr std::uint64_t ExactWideLimit = std::uint64_t{1} << WideBits;

std::optional<Single> scaleWideQuickly(bool negative, std::uint64_t digits, std::int64_t power) {
    const int width = std::bit_width(digits);
    const std::uint64_t significand = digits << (WideBits - width);  // exact, below 2^56
    const auto index = static_cast<std::size_t>(power > 0 ? power : -power);
    const Wide& ten = PowersOfTen[index];
    if (power > 0) {
        // The top 64 of the 112 bits of the product: the Wide rounding moves it by at most
        // 2^7 of these units, and the bits below add less than one.
        constexpr int Dropped = 2 * WideBits - 64;
        auto top = static_cast<std::uint64_t>((UInt128{significand} * ten.significand) >> Dropped);
        return singleClearOfTies(negative, top, 256, width + ten.exponent - 2 * WideBits + Dropped);
    }
    // As divideByPowerOfTen without its correction: one below the exact quotient at worst, and
    // the Wide rounding moves it by at most 4.
    constexpr int NumeratorShift = WideBits + 2;
    auto quotient = static_cast<std::uint64_t>(
        (UInt128{significand} * PowerOfTenReciprocals[index]) >> (ReciprocalShift - NumeratorShift));
    return singleClearOfTies(negative, quotient, 16, width - ten.exponent - NumeratorShift);
}

// (-1)^negative * digits * 10^power as a Single, for digits of more than 24 bits (or a power out
// of the table, which needs no digits at all).
Single scaleWideDigits(bool negative, std::uint64_t digits, std::int64_t power) {
    if (power == 0) {
        Wide wide = wideFromInteger(digits);
        wide.negative = negative;
        return singleFromWide(wide);
    }
    if (power > HighestPowerInRange) raiseError(ErrorCode::Overflow);
    if (power < LowestPowerInTable || digits == 0) return Single{};
    auto index = static_cast<std::size_t>(power > 0 ? power : -power);
    bool scaled = power < -HighestPowerInRange;
    if (digits < SingleDigitsLimit) {
        auto whole = static_cast<std::int32_t>(digits);
        Single x = Single::fromInteger(negative ? -whole : whole);
        if (power > 0) return multiply(x, SinglePowersOfTen[index]);
        if (scaled) x = lowerBySingleScale(x);
        return divide(x, SinglePowersOfTen[index]);
    }
    if (digits < ExactWideLimit && !scaled) [[likely]] {
        if (const auto quick = scaleWideQuickly(negative, digits, power)) [[likely]]
            return *quick;
    }
    Wide x = wideFromInteger(digits);
    x.negative = negative;
    if (power > 0) return singleFromWide(multiplyWide(x, PowersOfTen[index]));
    if (scaled) x.exponent -= PowersOfTenScale;
    return singleFromWide(divideByPowerOfTen(x, index));
}

// (-1)^negative * digits * 10^power as a Single. Digits of at most 24 bits with a power of at
// most 38 either way, the answers people type, take one Single operation right here.
inline Single scaleDigits(bool negative, std::uint64_t digits, std::int64_t power) {
    if (digits < SingleDigitsLimit &&
        static_cast<std::uint64_t>(power + HighestPowerInRange) <= 2 * HighestPowerInRange)
        [[likely]] {
        auto whole = static_cast<std::int32_t>(digits);
        Single x = Single::fromInteger(negative ? -whole : whole);
        if (power == 0) return x;
        if (power > 0)
            return multiplyOrdinary(x, SinglePowersOfTen[static_cast<std::size_t>(power)]);
        return divideOrdinary(x, SinglePowersOfTen[static_cast<std::size_t>(-power)]);
    }
    return scaleWideDigits(negative, digits, power);
}

}  // namespace

std::size_t skipBlanks(std::string_view line, std::size_t start) {
    while (start < line.size() &&
           (line[start] == ' ' || line[start] == '\t' || line[start] == '\n'))
        ++start;
    return start;
}

ParsedNumber parseNumberByWholeGrammar(std::string_view line, std::size_t start) {
    LineReader reader{line, std::min(start, line.size())};
    bool negative = false;
    std::uint64_t digits = 0;
    std::int64_t power = 0;

    unsigned char c = reader.peek();
    bool radixForm = c == '&';
    if (radixForm) {
        reader.take();
        unsigned radix = 8;
        c = reader.peek();
        if (c == 'H' || c == 'O') {
            reader.take();
            if (c == 'H') radix = 16;
        }
        std::uint32_t value = 0;
        for (int d = 0; (d = digitValue(reader.peek(), radix)) >= 0;) {
            reader.take();
            value = value * radix + static_cast<std::uint32_t>(d);
            if (value > 0xFFFF) raiseError(ErrorCode::Overflow);
        }
        // Two's complement in 16 bits.
        negative = (value & 0x8000) != 0;
        digits = negative ? 0x10000 - value : value;
    } else {
        if (c == '+' || c == '-') {
            negative = c == '-';
            reader.take();
        }
        // Building the digits in 64 bits from the start gives the same M as going over from 32.
        bool afterPoint = false;
        for (;;) {
            c = reader.peek();
            if (c == '.' && !afterPoint) {
                afterPoint = true;
            } else if (isDecimalDigit(c)) {
                unsigned digit = c - '0';
                if (digits < DropDigitsFrom) {
                    digits = digits * 10 + digit;
                    if (afterPoint) --power;
                } else {
                    if (!afterPoint) ++power;
                    if (digit != 0) digits |= 1;
                }
            } else {
                break;
            }
            reader.take();
        }
    }

    c = reader.peek();
    if (c == '%' || c == '#' || c == '!') {
        reader.take();
    } else if (c == 'E' || c == 'D') {
        reader.take();
        bool negativeExponent = false;
        c = reader.peek();
        if (c == '+' || c == '-') {
            negativeExponent = c == '-';
            reader.take();
        }
        std::int32_t exponent = 0;
        while (isDecimalDigit(c = reader.peek())) {
            reader.take();
            exponent = std::min(exponent * 10 + (c - '0'), LargestExponentDigits);
        }
        power += negativeExponent ? -exponent : exponent;
    }
    return {scaleDigits(negative, digits, power), reader.position};
}

namespace {

// The common form, read straight from the characters: an optional sign, digits with at most
// one point among them, at most 19 of them (so that none is dropped), an optional exponent, and
// then the end of the line. Nothing for anything else: blanks, suffixes, the "&" forms, more
// digits or trailing text are left to the whole grammar.
struct CommonForm {
    bool negative = false;
    std::uint64_t digits = 0;
    std::int64_t power = 0;
    std::size_t next = 0;
};

constexpr std::size_t MostCommonFormDigits = 19;

unsigned digitAt(const char* p) {
    return static_cast<unsigned char>(*p - '0');
}

bool isDigitAt(const char* p, const char* end) {
    return p < end && digitAt(p) < 10;
}

// The digits from p on, appended to `digits`.
struct DigitRun {
    const char* end;
    std::uint64_t digits;
};

// Whether all eight characters of a word (runtime/byte_words.h) are digits, and their value.
bool areEightDigits(std::uint64_t word) {
    // A byte below '0' borrows in the subtraction, one above '9' carries into its top bit in the
    // addition; either sets a top bit.
    return (((word + 0x4646'4646'4646'4646u) | (word - 0x3030'3030'3030'3030u)) &
            0x8080'8080'8080'8080u) == 0;
}
std::uint32_t valueOfEightDigits(std::uint64_t word) {
    word -= 0x3030'3030'3030'3030u;
    word = word * 10 + (word >> 8);  // pairs of digits in every other byte
    return static_cast<std::uint32_t>(
        (((word & 0x0000'00FF'0000'00FFu) * 0x000F'4240'0000'0064u) +
         (((word >> 16) & 0x0000'00FF'0000'00FFu) * 0x0000'2710'0000'0001u)) >>
        32);
}

// The digits from p on, appended to `digits`: eight at a time while they last, then one by one.
// Past 19 digits the value wraps, but such a run leaves the common form anyway. Inline, so that
// an answer of a few characters pays for no call and no saved registers.
[[gnu::always_inline]] inline DigitRun readDigits(const char* p, const char* end, std::uint64_t digits) {
    while (end - p >= 8) {
        const std::uint64_t word = eightBytesAt(p);
        if (!areEightDigits(word)) break;
        digits = digits * 100'000'000u + valueOfEightDigits(word);
        p += 8;
    }
    for (; isDigitAt(p, end); ++p) digits = digits * 10 + digitAt(p);
    return {p, digits};
}

std::optional<CommonForm> readCommonForm(std::string_view line, std::size_t start) {
    const char* const begin = line.data();
    const char* const end = begin + line.size();
    const char* p = begin + std::min(start, line.size());
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    DigitRun run = readDigits(p, end, 0);
    std::size_t count = static_cast<std::size_t>(run.end - p);
    std::int64_t power = 0;
    p = run.end;
    if (p < end && *p == '.') {
        ++p;
        run = readDigits(p, end, run.digits);
        power = p - run.end;
        count += static_cast<std::size_t>(run.end - p);
        p = run.end;
    }
    if (count > MostCommonFormDigits) return std::nullopt;
    if (p < end && ((*p | 0x20) == 'e' || (*p | 0x20) == 'd')) {
        ++p;
        bool negativeExponent = false;
        if (p < end && (*p == '+' || *p == '-')) {
            negativeExponent = *p == '-';
            ++p;
        }
        std::int32_t exponent = 0;
        for (; isDigitAt(p, end); ++p)
            exponent = std::min(exponent * 10 + static_cast<std::int32_t>(digitAt(p)),
                                LargestExponentDigits);
        power += negativeExponent ? -exponent : exponent;
    }
    if (p < end && *p != 0) return std::nullopt;
    return CommonForm{negative, run.digits, power, static_cast<std::size_t>(p - begin)};
}

}  // namespace

ParsedNumber parseNumber(std::string_view line, std::size_t start) {
    if (const auto form = readCommonForm(line, start)) [[likely]]
        return {scaleDigits(form->negative, form->digits, form->power), form->next};
    return parseNumberByWholeGrammar(line, start);
}

}  // namespace brisalven

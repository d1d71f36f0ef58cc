#include "number/parse_number.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "number/powers_of_ten.h"
#include "number/wide.h"

namespace brisalven {

namespace {

// The characters the reading rule skips wherever they stand.
bool isSkipped(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

// The first character of a line by the reading rule, not yet taken: blanks are skipped and
// lower-case letters read as upper-case ones; 0 stands for the end of the line.
struct LineReader {
    std::string_view line;
    std::size_t position;

    // Looked at once a character: a character above the blank, nearly every one, is tested
    // once before it is returned.
    unsigned char peek() {
        for (; position < line.size(); ++position) {
            const auto c = static_cast<unsigned char>(line[position]);
            if (c > ' ')
                return static_cast<unsigned char>(c - 'a') <= 'z' - 'a'
                           ? static_cast<unsigned char>(c - 'a' + 'A')
                           : c;
            if (!isSkipped(static_cast<char>(c))) return c;
        }
        return 0;
    }
    void take() { ++position; }
};

bool isDecimalDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

std::uint64_t eightBytes(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Whether each of the eight bytes is a decimal digit: its high half 3, and still 3 after adding
// 6 to its low half.
bool areEightDigits(const char* bytes) {
    const std::uint64_t word = eightBytes(bytes);
    constexpr std::uint64_t High = 0xF0F0F0F0F0F0F0F0u;
    return ((word & High) | (((word + 0x0606060606060606u) & High) >> 4)) == 0x3333333333333333u;
}

bool areEightZeros(const char* bytes) {
    return eightBytes(bytes) == 0x3030303030303030u;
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

// (-1)^negative * digits * 10^power as a Single, for a power of at most 38. Digits of at most 24
// bits with a power of at most 38 either way, the answers people type, take one Single operation;
// the others go through Wide, rounded to a Single once at the end.
Single scaleDigits(bool negative, std::uint64_t digits, std::int64_t power) {
    if (digits < SingleDigitsLimit && power >= -HighestPowerInRange &&
        power <= HighestPowerInRange) {
        auto whole = static_cast<std::int32_t>(digits);
        Single x = Single::fromInteger(negative ? -whole : whole);
        if (power > 0) return multiply(x, SinglePowersOfTen[static_cast<std::size_t>(power)]);
        if (power < 0) return divide(x, SinglePowersOfTen[static_cast<std::size_t>(-power)]);
        return x;
    }
    if (power < LowestPowerInTable || digits == 0) return Single{};
    auto index = static_cast<std::size_t>(power > 0 ? power : -power);
    bool scaled = power < -HighestPowerInRange;
    if (digits < SingleDigitsLimit) {
        auto whole = static_cast<std::int32_t>(digits);
        return divide(lowerBySingleScale(Single::fromInteger(negative ? -whole : whole)),
                      SinglePowersOfTen[index]);
    }
    Wide x = wideFromInteger(digits);
    x.negative = negative;
    if (power == 0) return singleFromWide(x);
    if (power > 0) return singleFromWide(multiplyWide(x, PowersOfTen[index]));
    if (scaled) x.exponent -= PowersOfTenScale;
    return singleFromWide(divideWide(x, PowersOfTen[index]));
}

}  // namespace

std::size_t skipBlanks(std::string_view line, std::size_t start) {
    while (start < line.size() && isSkipped(line[start])) ++start;
    return start;
}

ParsedNumber parseNumber(std::string_view line, std::size_t start) {
    const std::optional<ParsedNumber> parsed = parseNumberInRange(line, start);
    if (!parsed) raiseError(ErrorCode::Overflow);
    return *parsed;
}

std::optional<ParsedNumber> parseNumberInRange(std::string_view line, std::size_t start) {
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
            if (value > 0xFFFF) return std::nullopt;
        }
        // Two's complement in 16 bits.
        negative = (value & 0x8000) != 0;
        digits = negative ? 0x10000 - value : value;
    } else {
        if (c == '+' || c == '-') {
            negative = c == '-';
            reader.take();
        }
        // Building the digits in 64 bits from the start gives the same value as building them in
        // 32 bits and going over to 64 at 2^24.
        bool afterPoint = false;
        for (;;) {
            c = reader.peek();
            if (isDecimalDigit(c)) {
                unsigned digit = c - '0';
                if (digits < DropDigitsFrom) {
                    digits = digits * 10 + digit;
                    if (afterPoint) --power;
                } else {
                    // Every digit from here on is dropped: the rest of the run of digits and
                    // blanks is counted in one tight pass, since a long line is mostly that.
                    std::size_t at = reader.position;
                    std::int64_t dropped = 0;
                    bool nonZero = false;
                    for (; at < line.size(); ++at) {
                        // Eight digits at a time while they last.
                        while (line.size() - at >= 8 && areEightDigits(line.data() + at)) {
                            nonZero |= !areEightZeros(line.data() + at);
                            dropped += 8;
                            at += 8;
                        }
                        if (at == line.size()) break;
                        const char d = line[at];
                        if (d >= '0' && d <= '9') {
                            ++dropped;
                            nonZero |= d != '0';
                        } else if (!isSkipped(d)) {
                            break;
                        }
                    }
                    if (!afterPoint) power += dropped;
                    if (nonZero) digits |= 1;
                    reader.position = at;
                    continue;
                }
            } else if (c == '.' && !afterPoint) {
                afterPoint = true;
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
    if (power > HighestPowerInRange) return std::nullopt;
    return ParsedNumber{scaleDigits(negative, digits, power), reader.position};
}

}  // namespace brisalven

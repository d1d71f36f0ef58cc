#pragma once

#include <array>
#include <cstdint>

#include "number/wide.h"

namespace brisalven {

// The powers of ten that conversions use: printing needs 10^-30 (for the largest values) up to
// 10^46 (for the smallest), numeric entry 10^0 up to 10^55.
inline constexpr int LowestPowerOfTen = -30;
inline constexpr int HighestPowerOfTen = 55;

namespace powers_detail {

// An unsigned integer of 256 bits, just enough to derive the powers of ten exactly at compile
// time (10^55 needs 183 bits, 2^163 / 10^30 a dividend of 164).
struct Exact {
    std::array<std::uint32_t, 8> words{};  // least significant first

    static constexpr Exact powerOfTwo(int n) {
        Exact x;
        x.words[static_cast<std::size_t>(n / 32)] = std::uint32_t{1} << (n % 32);
        return x;
    }

    constexpr void multiplyBy(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (auto& w : words) {
            std::uint64_t product = std::uint64_t{w} * factor + carry;
            w = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
    }

    constexpr void doubleIt() {
        std::uint32_t carry = 0;
        for (auto& w : words) {
            std::uint32_t next = w >> 31;
            w = (w << 1) | carry;
            carry = next;
        }
    }

    constexpr void subtract(const Exact& other) {
        std::uint64_t borrow = 0;
        for (std::size_t i = 0; i < words.size(); ++i) {
            std::uint64_t difference = std::uint64_t{words[i]} - other.words[i] - borrow;
            words[i] = static_cast<std::uint32_t>(difference);
            borrow = (difference >> 32) & 1;
        }
    }

    constexpr bool bit(int n) const {
        return n >= 0 && ((words[static_cast<std::size_t>(n / 32)] >> (n % 32)) & 1) != 0;
    }

    constexpr int bitLength() const {
        for (int n = 255; n >= 0; --n)
            if (bit(n)) return n + 1;
        return 0;
    }

    friend constexpr bool operator<(const Exact& a, const Exact& b) {
        for (std::size_t i = a.words.size(); i-- > 0;)
            if (a.words[i] != b.words[i]) return a.words[i] < b.words[i];
        return false;
    }
};

constexpr Exact exactPowerOfTen(int n) {
    Exact x = Exact::powerOfTwo(0);
    for (int i = 0; i < n; ++i) x.multiplyBy(10);
    return x;
}

// The Wide nearest to 10^n, n >= 0: the top 64 bits of the exact integer, the rest sticky,
// rounded 2^-128 down so that the powers beyond the range of a Single round as the others do.
constexpr Wide nearestWideToPowerOfTen(int n) {
    Exact x = exactPowerOfTen(n);
    int length = x.bitLength();
    std::uint64_t top = 0;
    for (int i = 0; i < 64; ++i) top = (top << 1) | (x.bit(length - 1 - i) ? 1 : 0);
    bool sticky = false;
    for (int i = length - 65; i >= 0; --i) sticky = sticky || x.bit(i);
    constexpr int Lowered = 128;
    Wide w = roundToWide(false, top, sticky, length - 64 - Lowered);
    w.exponent += Lowered;
    return w;
}

// The Wide nearest to 10^-n, n >= 1: 2^p / 10^n by long division, with p chosen so that the
// quotient has 64 bits, the remainder sticky.
constexpr Wide nearestWideToNegativePowerOfTen(int n) {
    Exact divisor = exactPowerOfTen(n);
    int p = divisor.bitLength() + 63;
    Exact remainder;
    std::uint64_t quotient = 0;
    for (int i = p; i >= 0; --i) {
        remainder.doubleIt();
        if (i == p) remainder.words[0] |= 1;
        quotient <<= 1;
        if (!(remainder < divisor)) {
            remainder.subtract(divisor);
            quotient |= 1;
        }
    }
    return roundToWide(false, quotient, Exact{} < remainder, -p);
}

constexpr auto deriveWidePowersOfTen() {
    std::array<Wide, HighestPowerOfTen - LowestPowerOfTen + 1> table{};
    for (int k = LowestPowerOfTen; k <= HighestPowerOfTen; ++k)
        table[static_cast<std::size_t>(k - LowestPowerOfTen)] =
            k >= 0 ? nearestWideToPowerOfTen(k) : nearestWideToNegativePowerOfTen(-k);
    return table;
}

}  // namespace powers_detail

// The Wide nearest to 10^k for k from LowestPowerOfTen to HighestPowerOfTen, with the exponent
// of the power itself (beyond the range of a Single above 10^38).
inline constexpr auto WidePowersOfTen = powers_detail::deriveWidePowersOfTen();

constexpr const Wide& widePowerOfTen(int k) {
    return WidePowersOfTen[static_cast<std::size_t>(k - LowestPowerOfTen)];
}

// The table of numeric entry: entry n is 10^n for n up to 38 and 10^n * 2^-128 above, so that
// every entry lies in the range of a Single.
inline constexpr int PowersOfTenScaledFrom = 39;
inline constexpr int PowersOfTenScale = 128;
inline constexpr auto PowersOfTen = [] {
    std::array<Wide, 56> table{};
    for (int n = 0; n < 56; ++n) {
        table[static_cast<std::size_t>(n)] = widePowerOfTen(n);
        if (n >= PowersOfTenScaledFrom)
            table[static_cast<std::size_t>(n)].exponent -= PowersOfTenScale;
    }
    return table;
}();

}  // namespace brisalven

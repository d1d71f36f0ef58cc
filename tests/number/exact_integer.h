/*
 * Does unsigned arithmetic of unlimited size on a vector of 32-bit words, with each step carried
 * out in 64 bits so that carries and borrows are not lost. Zero is the empty vector, and the top
 * word of any other value is nonzero. Comparison, bit length and division all rest on that form,
 * so the operations that reserve spare words trim them before returning. Division is built from
 * the shift, the comparison, the subtraction and the bit setter.
 */
#pragma once

// Unsigned integers of any size, for checking conversions against exact arithmetic. Slow and
// simple on purpose: nothing here shares code with the conversions it checks.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace brisalven::testing {

struct ExactInteger {
    std::vector<std::uint32_t> words;  // least significant first, no leading zero words

    // Left implicit so that plain integers can be used as operands. Zero adds no word, which gives
    // the empty form.
    ExactInteger(std::uint64_t value = 0) {
        while (value != 0) {
            words.push_back(static_cast<std::uint32_t>(value));
            value >>= 32;
        }
    }

    // Multiplies n times starting from 1, so n = 0 gives 1.
    static ExactInteger powerOf(std::uint32_t base, int n) {
        ExactInteger x = 1;
        for (int i = 0; i < n; ++i) x = x * base;
        return x;
    }

    void trim() {
        while (!words.empty() && words.back() == 0) words.pop_back();
    }

    friend ExactInteger operator*(const ExactInteger& a, const ExactInteger& b) {
        ExactInteger r;
        r.words.assign(a.words.size() + b.words.size(), 0);
        for (std::size_t i = 0; i < a.words.size(); ++i) {
            std::uint64_t carry = 0;
            for (std::size_t j = 0; j < b.words.size(); ++j) {
                // Cannot overflow: the largest product plus two largest words is exactly 2^64 - 1.
                std::uint64_t t = std::uint64_t{a.words[i]} * b.words[j] + r.words[i + j] + carry;
                r.words[i + j] = static_cast<std::uint32_t>(t);
                carry = t >> 32;
            }
            // Earlier rows ended one word lower, so this word is still zero and the addition
            // cannot wrap.
            r.words[i + b.words.size()] += static_cast<std::uint32_t>(carry);
        }
        r.trim();
        return r;
    }

    friend ExactInteger operator+(const ExactInteger& a, const ExactInteger& b) {
        ExactInteger r;
        std::size_t n = std::max(a.words.size(), b.words.size());
        // The extra word takes the final carry; trim drops it when there is none.
        r.words.assign(n + 1, 0);
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < n; ++i) {
            std::uint64_t t = carry;
            if (i < a.words.size()) t += a.words[i];
            if (i < b.words.size()) t += b.words[i];
            r.words[i] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        r.words[n] = static_cast<std::uint32_t>(carry);
        r.trim();
        return r;
    }

    // a - b for a >= b.
    friend ExactInteger operator-(const ExactInteger& a, const ExactInteger& b) {
        ExactInteger r = a;
        std::int64_t borrow = 0;
        // Runs over all words of a, so a borrow passes on beyond the end of b. For 2^32 - 1 the
        // low word becomes 4294967295 and the borrow clears the upper one.
        for (std::size_t i = 0; i < r.words.size(); ++i) {
            std::int64_t t =
                std::int64_t{r.words[i]} - borrow - (i < b.words.size() ? b.words[i] : 0);
            borrow = t < 0 ? 1 : 0;
            r.words[i] = static_cast<std::uint32_t>(t + (borrow << 32));
        }
        r.trim();
        return r;
    }

    ExactInteger shiftedLeft(int n) const {
        ExactInteger r;
        if (words.empty()) return r;
        auto wordShift = static_cast<std::size_t>(n / 32);
        int bitShift = n % 32;
        r.words.assign(words.size() + wordShift + 1, 0);
        for (std::size_t i = 0; i < words.size(); ++i) {
            // Widened first, so bits shifted out of the word land in the upper half and go to the
            // next word.
            std::uint64_t part = std::uint64_t{words[i]} << bitShift;
            r.words[i + wordShift] |= static_cast<std::uint32_t>(part);
            r.words[i + wordShift + 1] |= static_cast<std::uint32_t>(part >> 32);
        }
        r.trim();
        return r;
    }

    void setBit(int n) {
        auto index = static_cast<std::size_t>(n / 32);
        // New words are zero, but the top one receives the bit just below, so no trim is needed.
        if (words.size() <= index) words.resize(index + 1, 0);
        words[index] |= std::uint32_t{1} << (n % 32);
    }

    int bitLength() const {
        if (words.empty()) return 0;
        // Full words below the top count 32 bits each: 2^32 has two words and gives 32 + 1 = 33.
        int n = static_cast<int>(words.size() - 1) * 32;
        for (std::uint32_t top = words.back(); top != 0; top >>= 1) ++n;
        return n;
    }

    friend bool operator==(const ExactInteger& a, const ExactInteger& b) {
        return a.words == b.words;
    }
    friend bool operator<(const ExactInteger& a, const ExactInteger& b) {
        // More words means a larger value only because there are no leading zero words.
        if (a.words.size() != b.words.size()) return a.words.size() < b.words.size();
        for (std::size_t i = a.words.size(); i-- > 0;)
            if (a.words[i] != b.words[i]) return a.words[i] < b.words[i];
        return false;
    }
    friend bool operator<=(const ExactInteger& a, const ExactInteger& b) { return !(b < a); }

    // floor(a / b) by subtracting shifted copies of b, for b > 0.
    friend ExactInteger operator/(const ExactInteger& a, const ExactInteger& b) {
        ExactInteger remainder = a;
        ExactInteger quotient;
        // Starts at the largest shift that could fit. For 13 / 3 it is 4 - 2 = 2: 12 fits and
        // leaves 1, then 6 and 3 do not, so the quotient is 4. When b is longer than a the loop is
        // skipped and the result is zero.
        for (int shift = a.bitLength() - b.bitLength(); shift >= 0; --shift) {
            ExactInteger part = b.shiftedLeft(shift);
            if (part <= remainder) {
                remainder = remainder - part;
                quotient.setBit(shift);
            }
        }
        return quotient;
    }

    std::uint64_t low64() const {
        std::uint64_t v = 0;
        // Takes at most the two lowest words, so higher bits are dropped and zero gives 0.
        for (std::size_t i = std::min<std::size_t>(words.size(), 2); i-- > 0;)
            v = (v << 32) | words[i];
        return v;
    }
};

}  // namespace brisalven::testing

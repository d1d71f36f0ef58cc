#include "number/exact_sum.h"

#include <bit>
#include <cstddef>

namespace brisalven {

namespace {

constexpr std::size_t WordCount = std::tuple_size_v<decltype(ExactSum::words)>;
using Words = decltype(ExactSum::words);

// a += b (mod 2^384).
void addWords(Words& a, const Words& b) {
    unsigned carry = 0;
    for (std::size_t i = 0; i < WordCount; ++i) {
        const std::uint64_t withB = a[i] + b[i];
        const unsigned carryB = withB < a[i] ? 1 : 0;
        a[i] = withB + carry;
        carry = carryB | (a[i] < withB ? 1u : 0u);
    }
}

void negate(Words& a) {
    unsigned carry = 1;
    for (std::uint64_t& word : a) {
        word = ~word + carry;
        carry = carry != 0 && word == 0 ? 1 : 0;
    }
}

}  // namespace

void addExactly(ExactSum& sum, Single x) {
    if (isZero(x)) return;
    Words term{};
    // The significand, placed in units of 2^-151: its lowest bit counts 2^(exponent - 24).
    const int shift = x.exponent() - SingleSignificandBits - ExactSum::UnitExponent;
    const auto word = static_cast<std::size_t>(shift / 64);
    const int bit = shift % 64;
    const std::uint64_t significand = x.significand();
    term[word] = significand << bit;
    if (bit > 64 - SingleSignificandBits) term[word + 1] = significand >> (64 - bit);
    if (x.isNegative()) negate(term);
    addWords(sum.words, term);
}

void addExactly(ExactSum& sum, const ExactSum& other) {
    addWords(sum.words, other.words);
}

Single roundedSum(const ExactSum& sum, ErrorPlace place) {
    Words magnitude = sum.words;
    const bool negative = (magnitude[WordCount - 1] >> 63) != 0;
    if (negative) negate(magnitude);
    std::size_t top = WordCount;
    while (top > 0 && magnitude[top - 1] == 0) --top;
    if (top == 0) return Single{};
    const int width = static_cast<int>(64 * (top - 1)) + std::bit_width(magnitude[top - 1]);
    if (width <= 63) return roundToSingle(negative, magnitude[0], ExactSum::UnitExponent, place);
    // The top 63 bits, and below them one bit that tells whether any bit further down is set:
    // enough for the one rounding of 24 bits to come out as on the whole number.
    const int dropped = width - 63;
    const auto word = static_cast<std::size_t>(dropped / 64);
    const int bit = dropped % 64;
    std::uint64_t head = magnitude[word] >> bit;
    if (bit != 0 && word + 1 < WordCount) head |= magnitude[word + 1] << (64 - bit);
    head &= (std::uint64_t{1} << 63) - 1;
    bool rest = (magnitude[word] & ((std::uint64_t{1} << bit) - 1)) != 0;
    for (std::size_t i = 0; i < word; ++i) rest = rest || magnitude[i] != 0;
    head = head << 1 | (rest ? 1 : 0);
    return roundToSingle(negative, head, ExactSum::UnitExponent + dropped - 1, place);
}

}  // namespace brisalven

#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace brisalven {

// Eight bytes taken as one word, for the loops over typed text and screen rows that would
// otherwise go byte by byte. Each test here buys its time on the bulk pipe (bench/).
inline constexpr std::uint64_t EachByte = 0x0101'0101'0101'0101u;
inline constexpr std::uint64_t TopBitOfEachByte = 0x80 * EachByte;

// The eight bytes from p, the first in the lowest byte whatever the machine's byte order.
inline std::uint64_t eightBytesAt(const void* p) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

// Whether every byte is printable ASCII, ' ' to '~'. A byte below ' ' borrows in the
// subtraction and '~' + 1 carries into its top bit in the addition; a borrow or a carry into the
// next byte comes only from a byte that fails anyway.
constexpr bool areEightPrintableAscii(std::uint64_t word) {
    return ((word | (word - ' ' * EachByte) | (word + (0x80 - '~' - 1) * EachByte)) &
            TopBitOfEachByte) == 0;
}

// Whether every byte is ASCII other than 0, '\n' and '\r': none with its top bit set, none equal
// to one of the three. A byte equal to the one tested becomes 0, and only a 0 byte borrows into
// its own top bit while that bit was clear.
constexpr bool areEightAsciiButZeroAndLineEnds(std::uint64_t word) {
    auto hasZeroByte = [](std::uint64_t w) { return (w - EachByte) & ~w & TopBitOfEachByte; };
    return ((word & TopBitOfEachByte) | hasZeroByte(word) | hasZeroByte(word ^ ('\n' * EachByte)) |
            hasZeroByte(word ^ ('\r' * EachByte))) == 0;
}

// Where the run of printable ASCII that starts at `at` ends: the first byte from there that is
// not ' ' to '~', or the end of `text`.
inline std::size_t printableAsciiEnd(std::string_view text, std::size_t at) {
    while (at + 8 <= text.size() && areEightPrintableAscii(eightBytesAt(text.data() + at))) at += 8;
    while (at < text.size() && text[at] >= ' ' && text[at] <= '~') ++at;
    return at;
}

}  // namespace brisalven

#pragma once

#include <cstdint>

namespace brisalven {

// Eight bytes taken as one word, for the loop over screen rows (the row text) that would
// otherwise go byte by byte.
inline constexpr std::uint64_t EachByte = 0x0101'0101'0101'0101u;
inline constexpr std::uint64_t TopBitOfEachByte = 0x80 * EachByte;

// Whether every byte is printable ASCII, ' ' to '~'. A byte below ' ' borrows in the
// subtraction and '~' + 1 carries into its top bit in the addition; a borrow or a carry into the
// next byte comes only from a byte that fails anyway.
constexpr bool areEightPrintableAscii(std::uint64_t word) {
    return ((word | (word - ' ' * EachByte) | (word + (0x80 - '~' - 1) * EachByte)) &
            TopBitOfEachByte) == 0;
}

}  // namespace brisalven

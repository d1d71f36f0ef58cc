#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/powers_of_ten.h"
#include "runtime/single.h"

namespace brisalven {

struct ParsedNumber {
    Single value;
    std::size_t next = 0;  // the position of the first character not used
};

// Reads one number of `line` from `start` on. The line ends at its end or at a 0 byte,
// whichever comes first. Blanks are skipped everywhere, also between digits, and `next` is the
// first character that is neither used nor skipped (the end of the line, or the 0 byte, when
// nothing is left). Raises Overflow for a number too large for a Single.
ParsedNumber parseNumber(std::string_view line, std::size_t start = 0);

// The same reading by the whole grammar, character by character, which parseNumber falls back
// on for everything but the common form; the two agree on every line.
ParsedNumber parseNumberByWholeGrammar(std::string_view line, std::size_t start = 0);

// The position of the first character from `start` on that the reading rule does not skip.
std::size_t skipBlanks(std::string_view line, std::size_t start);

// The Wide nearest to an integer, ties to even: exact up to 2^56.
Wide wideFromInteger(std::uint64_t magnitude);
// The product and the quotient of two non-zero Wide values, rounded to 56 bits; below 2^-128 the
// result is zero, at 2^127 or more it raises Overflow.
Wide multiplyWide(const Wide& a, const Wide& b);
Wide divideWide(const Wide& dividend, const Wide& divisor);
// The Single nearest to a Wide, every bit below the 24th counted.
Single singleFromWide(const Wide& x);

}  // namespace brisalven

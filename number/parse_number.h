#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "number/single.h"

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

// As parseNumber, with a number too large told by no result: numeric entry meets one on every
// such line, and asks again. Only an overflow of the scaling itself, a value at the edge of the
// range ("2E38"), is still raised, by the arithmetic.
std::optional<ParsedNumber> parseNumberInRange(std::string_view line, std::size_t start = 0);

// The position of the first character from `start` on that the reading rule does not skip.
std::size_t skipBlanks(std::string_view line, std::size_t start);

}  // namespace brisalven

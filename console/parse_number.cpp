/*
 * Converts text to a number with strtod and reports where the conversion stopped, so that
 * skipBlanks can go on from there.
 */
#include "console/parse_number.h"

#include <cstdlib>
#include <string>

namespace brisalven {

// Provisional: replaced by the exact conversion.
ParsedNumber parseNumber(std::string_view line, std::size_t start) {
    // The copy gives strtod the closing 0 byte that a string_view need not have.
    std::string text(line.substr(start));
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    std::size_t used = static_cast<std::size_t>(end - text.c_str());
    return {roundToSingle(value < 0, static_cast<std::uint64_t>(value < 0 ? -value : value), 0),
            start + used};
}

std::size_t skipBlanks(std::string_view line, std::size_t start) {
    while (start < line.size() &&
           (line[start] == ' ' || line[start] == '\t' || line[start] == '\n'))
        ++start;
    return start;
}

}  // namespace brisalven

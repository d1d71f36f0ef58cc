#include "console/format_number.h"

#include <cstdio>

namespace brisalven {

// Provisional: replaced by the exact conversion.
std::string formatNumber(Single value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s%.7G", value.isNegative() ? "-" : " ",
                  value.isNegative() ? -value.toDouble() : value.toDouble());
    return buffer;
}

}  // namespace brisalven

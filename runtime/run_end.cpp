#include "runtime/run_end.h"

#include <cstdio>

namespace brisalven {

std::string fatalErrorText(const RunTimeError& error) {
    char place[16];
    std::snprintf(place, sizeof place, "%04X:%04X", error.place.segment, error.place.offset);
    return std::string(errorMessage(error.code)) + " at address " + place;
}

}  // namespace brisalven

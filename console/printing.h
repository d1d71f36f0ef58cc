#pragma once

#include <cstdint>
#include <string_view>

#include "console/screen.h"
#include "number/single.h"

namespace brisalven {

// Starts a new line first when an item of `length` columns does not fit in the rest of this one.
void fitItem(Screen& screen, int length);
void printText(Screen& screen, std::string_view text, PrintEnd end);
void printNumber(Screen& screen, Single value, PrintEnd end);
void printTab(Screen& screen, std::int16_t column);

}  // namespace brisalven

#pragma once

#include <string>

#include "runtime/single.h"

namespace brisalven {

// The text of a number on the screen: a sign character (blank or "-") and at most 12 more.
std::string formatNumber(Single value);

}  // namespace brisalven

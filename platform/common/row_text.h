#pragma once

#include <string>

#include "console/screen.h"

namespace brisalven {

// A row of the screen as the hosts that give text show it (the transcript, line mode, the
// screen reader): the glyphs of its cells from column `first` up to `end` (counted from 1,
// `end` excluded) in UTF-8, with the trailing blanks removed when `trimmed`.
std::string rowText(const ScreenRow& row, int first, int end, bool trimmed = true);

}  // namespace brisalven

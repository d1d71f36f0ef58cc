#pragma once

#include <cstddef>
#include <string>

#include "console/screen.h"

namespace brisalven {

// A row of the screen as the hosts that give text show it (the transcript, line mode, the
// screen reader): the glyphs of its cells from column `first` up to `end` (counted from 1,
// `end` excluded) in UTF-8, with the trailing blanks removed when `trimmed`.
std::string rowText(const ScreenRow& row, int first, int end, bool trimmed = true);

// Room for any row's text in writeRowText: three bytes a glyph at most, and a spare for the
// four-byte copies.
inline constexpr std::size_t RowTextBufferBytes = 3 * MaxColumns + 1;

// The same into `out`, which has room for RowTextBufferBytes; returns the text's length. For a
// host that writes rows in bulk, without a string each.
std::size_t writeRowText(const ScreenRow& row, int first, int end, bool trimmed, char* out);

}  // namespace brisalven

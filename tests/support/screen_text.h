#pragma once

#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"

// Renders a Screen as text so that tests compare it with expected lines.
namespace brisalven::testing {

// The first `screen.width` cells of a row (1 to 25) as characters, trailing blanks trimmed.
// A blank written in another colour is trimmed too: colorRow shows colours.
std::string rowText(const Screen& screen, int row);

// rowText of rows 1 to 25, with the empty rows at the bottom dropped: a screen with text in
// rows 1 and 3 only gives {"...", "", "..."}; a blank screen gives {}.
std::vector<std::string> screenText(const Screen& screen);

// One character per cell colour; a colour the legend lacks shows as '?'.
using ColorLegend = std::map<CellColor, char>;

// The colours of the first `screen.width` cells of a row (1 to 25), one legend character per
// cell, nothing trimmed.
std::string colorRow(const Screen& screen, int row, const ColorLegend& legend);

// Writes each character of the text through putChar.
void putText(Screen& screen, std::string_view text);

}  // namespace brisalven::testing

namespace brisalven {
// Lets GoogleTest show positions as (row, column).
void PrintTo(const Position& position, std::ostream* out);
}  // namespace brisalven

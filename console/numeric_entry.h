#pragma once

#include <string_view>

#include "console/console.h"
#include "console/line_editor.h"
#include "number/single.h"

namespace brisalven {

inline constexpr std::string_view RedoText = "?Redo from start";
inline constexpr std::string_view QuestionMarkText = "? ";

// Writes each character through putChar: unlike printText, a text that does not fit in the
// rest of the row is not moved to the next one; it continues there at the right edge.
void writeText(Screen& screen, std::string_view text);

// Writes the prompt (and "? "), lets the user type a line and returns the one number it holds;
// asks again, without limit, until it holds exactly one that fits a Single. Throws BreakTaken
// for a break.
Single readNumber(LineEditor& editor, EntryDevices& devices, std::string_view prompt,
                  EntryFlags flags);

}  // namespace brisalven

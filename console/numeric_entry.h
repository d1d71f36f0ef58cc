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

// What numeric entry makes of an accepted line: the one number it holds, or why it asks again.
enum class EntryVerdict { Number, NotOneNumber, Overflow };
struct EntryReading {
    EntryVerdict verdict = EntryVerdict::Number;
    Single value;  // for Number
};
// The reading rule of every entry, for a line of codes 1 to 255 (the end of the line or a 0
// byte ends it). Raises any run-time error of the conversion other than Overflow.
EntryReading readEntryLine(std::string_view line);

// One try of readNumber: writes the prompt (and "? "), lets the user type a line and reads it;
// a line refused gets its messages ("Overflow", "?Redo from start"), as before asking again.
// Throws BreakTaken for a break.
EntryReading readEntry(LineEditor& editor, EntryDevices& devices, std::string_view prompt,
                       EntryFlags flags);

// Writes the prompt (and "? "), lets the user type a line and returns the one number it holds;
// asks again, without limit, until it holds exactly one that fits a Single. Throws BreakTaken
// for a break.
Single readNumber(LineEditor& editor, EntryDevices& devices, std::string_view prompt,
                  EntryFlags flags);

}  // namespace brisalven

#pragma once

#include <string>

namespace brisalven {

// A capability's bytes without its padding ("$<5>", a delay that tputs would turn into a pause
// and that terminals today do not need), which would otherwise show as text. Nothing for null.
std::string withoutPadding(const char* value);

// A terminfo string capability, or nothing when the terminal lacks it.
const char* capability(const char* name);

// The key code ncurses gives the sequence of a key capability; -1 when there is none.
int keyCodeOf(const char* name);

// The capability's bytes, without padding, added to `bytes`; nothing when the terminal lacks it.
void appendCapability(std::string& bytes, const char* name);

// Straight to the terminal, in order with what ncurses has written: ncurses's putp would go
// through stdio's buffer instead.
void writeCapability(int fd, const char* value);

// Whether terminfo has an entry for `term` (and its files could be read).
bool terminfoHasEntry(const char* term);

// Whether the entry puts the colours back with SGR 0 (xterm-color), which resets the
// attributes too, without ncurses knowing.
bool colorResetClearsAttributes();

// What puts the cursor back in the terminal's own shape: DECSCUSR 0 where Ss is that sequence
// (Se names a steady block there, not the shape the user chose), Se elsewhere; nothing without
// either.
std::string cursorShapeReset();

}  // namespace brisalven

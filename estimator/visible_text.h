#pragma once

#include <string>
#include <string_view>

namespace brisalven {

// Whether a character read from a file could act on a terminal, or change how the text around
// it reads, rather than show: a C0 control, DEL, a C1 control, and the bidirectional
// embeddings, overrides and isolates (U+202A to U+202E, U+2066 to U+2069).
bool actsOnTerminal(char32_t code);

// Text read from a file, to be shown on a terminal as `ls` and `git` show names: UTF-8 text as
// it is, but a character that actsOnTerminal, or a byte that starts no valid character, in a
// visible form: a byte as \xHH (C0, DEL, a stray byte), a character beyond ASCII as \uHHHH.
std::string visibleText(std::string_view text);
void appendVisibleText(std::string& out, std::string_view text);

}  // namespace brisalven

#pragma once

#include <string>
#include <string_view>

namespace brisalven {

// Text as a JSON string, quotes included, added to `out`: UTF-8 passes as it is, control codes
// (C0, DEL, C1) become \u escapes, and a byte that starts no valid character becomes U+FFFD.
void appendJsonText(std::string& out, std::string_view text);

// Whether appendJsonText writes `text` as it is between its quotes: printable ASCII without a
// quote or a backslash.
bool isPlainJsonText(std::string_view text);

}  // namespace brisalven

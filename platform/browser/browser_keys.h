#pragma once

#include "platform/common/key_names.h"

namespace brisalven {

// Keys the page leaves to the browser even while an entry waits, where the program would only
// refuse them or type a control glyph: its shortcuts (Ctrl+L, Ctrl+F, Alt with a key, F5 and
// others), Shift+Tab and F6, which take the focus out of the screen, and Ctrl+V and Shift+Ins,
// whose paste the page types key by key.
bool leftToTheBrowser(const NamedKeyPress& press);

}  // namespace brisalven

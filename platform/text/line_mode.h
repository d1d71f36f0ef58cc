#pragma once

#include <cstdint>
#include <string>

#include "console/screen.h"

namespace brisalven {

// The screen as plain lines, for a terminal that cannot place the cursor: at each key wait the
// text not yet written down to the cursor, so that each question stands there before its
// answer is typed. The terminal echoes what is typed itself (a line at a time, with its own
// line end), so the echo of typed keys is not written again.
struct LineModeWriter {
    // The first cell not yet written, as a line of the whole run (rows scrolled off count).
    std::int64_t line = 0;
    int column = 1;
    std::int64_t scrolledRows = 0;
    bool keyTyped = false;
    bool lineEndTyped = false;

    // A key was read; `lineEnd` when it ended the typed line.
    void typed(bool lineEnd);

    // The text to write now, in UTF-8; takes the rows in screen.scrolledOffRows.
    std::string take(Screen& screen);
};

}  // namespace brisalven

#pragma once

#include <string>
#include <vector>

#include "console/screen.h"

namespace brisalven {

// What a screen reader is told as the run goes on: each row once it is complete, and the
// question when a new one waits for its answer.
struct ScreenReading {
    int nextRow = 1;  // the first row not read out yet
    bool started = false;
};

// The texts to read out now, in order, and takes the rows scrolled off the top: those the reader
// had not reached yet, the completed rows on the screen, and, when `waiting` and a row was
// completed since the last call, the row of the cursor up to it (the question).
std::vector<std::string> textsToRead(ScreenReading& reading, Screen& screen, bool waiting);

}  // namespace brisalven

#pragma once

#include <string>
#include <vector>

#include "console/screen.h"

namespace brisalven {

// Where the reading of the run has got to.
struct ScreenReading {
    int nextRow = 1;  // the first row not read out yet
    bool started = false;
    bool answered = false;  // nextRow holds a question, and then its answer: not told again
    std::string question;   // the question waiting, or asked last (see Reading::question)
};

// What the page is told at one showing of the screen.
struct Reading {
    // The rows completed since the last showing, in order: the lines of the text view.
    std::vector<std::string> rows;
    // What a screen reader hears now, one text (empty for nothing): the rows completed since,
    // but a question's own row once it holds its answer, and, when a new question waits, that
    // question, so that a menu and its question are heard together; after "?Redo from start",
    // the question asked again.
    std::string announcement;
    // While an entry waits, the question it answers, as the key field is named: its prompt row,
    // with the rows printed for it since the last answer (a menu, a section's heading) back to
    // two empty rows together; the same question again after a redo, whose own prompt may be
    // only "?". Empty when no entry waits.
    std::string question;
};

// The reading of the screen now, which takes the rows scrolled off the top; `waiting` when an
// entry waits for its key.
Reading readScreen(ScreenReading& reading, Screen& screen, bool waiting);

// The entry being typed, as the screen shows it: the text before it on its first row (the
// prompt), the line from the entry's start to its last character or the cursor, whichever is
// further (trailing blanks only up to the cursor), and the cursor's place in that line.
struct EntryView {
    std::string prompt;
    std::string line;
    int caret = 0;
    friend bool operator==(const EntryView&, const EntryView&) = default;
};
EntryView entryOf(const Screen& screen);

}  // namespace brisalven

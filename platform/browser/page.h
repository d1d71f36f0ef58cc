#pragma once

#include <cstdint>

// What the C++ side asks of the page (platform/browser/page/page.js), whose `Module.page` does
// the drawing, the reading out and the sound.
extern "C" {

void page_set_palette(const std::uint32_t* rgb, int count);
// The screen: `glyphs` and `colors` hold one line a row (see BrowserHost); positions count from 1;
// `border` is the frame's colour.
void page_present(const char* glyphs, const char* colors, int width, int cursorRow,
                  int cursorColumn, bool cursorVisible, bool insertCursor, int border);
// The reading of this showing (see readScreen): the rows completed since the last, each ended
// by a line feed, what the screen reader is told, and while an entry waits (`waiting`) the
// question it answers, its prompt, its line and the cursor's place in it.
void page_read(const char* rows, const char* announcement, const char* question, const char* prompt,
               const char* line, int caret, bool waiting);
// A key refused with the beep.
void page_refused();

// Seconds on the page's clock.
double page_now();
// Returns once the page has handled an event that may concern the run (a key, a break), or
// once the page's clock reaches `deadline` (when not negative).
void page_await_input(double deadline);

// Sounds a tone from now on, for `ticks` of the PC clock (until page_tone_off when 0).
void page_tone_on(int frequencyHz, int ticks);
void page_tone_off();
void page_silence();
}

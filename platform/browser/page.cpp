/*
 * Carries the C++ side's calls over to JavaScript, each ending in a call on Module.page. Text
 * crosses as addresses in WebAssembly memory and is decoded here, so the page receives JavaScript
 * strings. Only the wait for input suspends the program; the other calls await nothing.
 */
#include "platform/browser/page.h"

#include <emscripten.h>

// `rgb` is a byte address while HEAPU32 counts four-byte words, hence the shift: address 4096 is
// index 1024. Array.from copies the colours, so the page keeps no view of the program's memory.
EM_JS(void, page_set_palette, (const std::uint32_t* rgb, int count),
      { Module.page.setPalette(Array.from(HEAPU32.subarray(rgb >> 2, (rgb >> 2) + count))); });

// At most 25 rows reach the page: the empty string that split leaves after a 25th line feed is cut
// off.
EM_JS(void, page_present,
      (const char* glyphs, const char* colors, int width, int cursorRow, int cursorColumn,
       bool cursorVisible, bool insertCursor, int border),
      {
          Module.page.present(UTF8ToString(glyphs).split("\n").slice(0, 25),
                              UTF8ToString(colors).split("\n").slice(0, 25), width, {
                                  row : cursorRow,
                                  col : cursorColumn,
                                  visible : !!cursorVisible,
                                  insert : !!insertCursor
                              },
                              border);
      });

EM_JS(void, page_read,
      (const char* rows, const char* announcement, const char* question, const char* prompt,
       const char* line, int caret, bool waiting),
      {
          Module.page.read(UTF8ToString(rows), UTF8ToString(announcement), UTF8ToString(question),
                           UTF8ToString(prompt), UTF8ToString(line), caret, !!waiting);
      });
EM_JS(void, page_refused, (), { Module.page.refused(); });

// An awaiting import carries its own import name, so the run calls it through a plain function.
EM_ASYNC_JS(void, page_next_input, (double deadline), { await Module.page.nextInput(deadline); });

void page_await_input(double deadline) {
    page_next_input(deadline);
}

EM_JS(double, page_now, (), { return Module.page.audio.clock(); });

EM_JS(void, page_tone_on, (int frequencyHz, int ticks),
      { Module.page.audio.toneOn(frequencyHz, ticks); });
EM_JS(void, page_tone_off, (), { Module.page.audio.toneOff(); });
EM_JS(void, page_silence, (), { Module.page.audio.silence(); });

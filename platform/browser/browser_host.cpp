#include "platform/browser/browser_host.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>

#include "console/palette.h"
#include "console/tone_queue.h"
#include "platform/browser/page.h"
#include "platform/common/cp437.h"

namespace brisalven {

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

// The page's clock counts seconds since it was opened.
using Seconds = std::chrono::duration<double>;
constexpr double NoDeadline = -1;

double secondsOf(HostTime time) {
    return std::chrono::duration_cast<Seconds>(time).count();
}

// The page's picture of the screen: every row's glyphs as UTF-8 and its colours as two hex
// digits a cell, rows ended by a line feed.
struct ScreenPicture {
    std::string glyphs;
    std::string colors;
};

// At most three bytes of UTF-8 a glyph, and two hex digits a colour, and a line feed a row.
constexpr std::size_t MaxGlyphBytes = ScreenRows * (MaxColumns * 3 + 1);
constexpr std::size_t ColorBytes = ScreenRows * (MaxColumns * 2 + 1);

// Fills the picture's bytes, returning the end of the glyphs. It owns nothing, so that the
// per-cell calls in it are plain calls: a call in the scope of a destructor is a round trip
// through JavaScript in this build's exception handling, thousands of them a screen.
char* writePicture(const Screen& screen, char* glyphs, char* colors) {
    for (const ScreenRow& row : screen.cells) {
        for (int column = 0; column < screen.width; ++column) {
            const Cell& cell = row[column];
            const std::string_view glyph = cp437Utf8(cell.code);
            glyphs = std::copy(glyph.begin(), glyph.end(), glyphs);
            *colors++ = HexDigits[cell.color >> 4];
            *colors++ = HexDigits[cell.color & 0xF];
        }
        *glyphs++ = '\n';
        *colors++ = '\n';
    }
    return glyphs;
}

ScreenPicture pictureOf(const Screen& screen) {
    ScreenPicture picture;
    picture.glyphs.resize(MaxGlyphBytes);
    picture.colors.resize(ColorBytes);
    const char* end = writePicture(screen, picture.glyphs.data(), picture.colors.data());
    picture.glyphs.resize(static_cast<std::size_t>(end - picture.glyphs.data()));
    picture.colors.resize(static_cast<std::size_t>(screen.width * 2 + 1) * ScreenRows);
    return picture;
}

}  // namespace

BrowserHost::BrowserHost(PendingBreak& pendingBreak) : pendingBreak_(pendingBreak) {
    page_set_palette(PcPalette.data(), static_cast<int>(PcPalette.size()));
}

std::optional<Key> BrowserHost::waitKey(const PendingBreak& pendingBreak,
                                        std::optional<HostTime> deadline) {
    while (typed_.empty() && !pendingBreak.isPending()) {
        if (deadline && now() >= *deadline) return std::nullopt;
        page_await_input(deadline ? secondsOf(*deadline) : NoDeadline);
    }
    if (pendingBreak.isPending()) return std::nullopt;
    const Key key = typed_.front();
    typed_.pop_front();
    return key;
}

HostTime BrowserHost::now() {
    return std::chrono::duration_cast<HostTime>(Seconds{page_now()});
}

bool BrowserHost::waitUntil(HostTime deadline, const PendingBreak& pendingBreak) {
    while (!pendingBreak.isPending() && now() < deadline) page_await_input(secondsOf(deadline));
    return !pendingBreak.isPending();
}

bool BrowserHost::keyWaiting() {
    return !typed_.empty();
}

void BrowserHost::draw(Screen& screen, bool waiting) {
    const ScreenPicture picture = pictureOf(screen);
    page_present(picture.glyphs.c_str(), picture.colors.c_str(), screen.width, screen.cursor.row,
                 screen.cursor.column, screen.cursorVisible, screen.insertCursor,
                 screen.displayBorder);
    const Reading reading = readScreen(reading_, screen, waiting);
    std::string rows;
    for (const std::string& row : reading.rows) {
        rows += row;
        rows += '\n';
    }
    const EntryView entry = waiting ? entryOf(screen) : EntryView{};
    page_read(rows.c_str(), reading.announcement.c_str(), reading.question.c_str(),
              entry.prompt.c_str(), entry.line.c_str(), entry.caret, waiting);
}

void BrowserHost::present(Screen& screen) {
    draw(screen, screen.cursorVisible);
}

void BrowserHost::endRun(Screen& screen) {
    draw(screen, false);
}

// The page schedules the tone's end on the audio clock with its start, and reports its length.
void BrowserHost::toneOn(Tone tone) {
    page_tone_on(tone.frequencyHz, tone.ticks);
    // A refusal is heard by everyone, and told to whoever cannot hear it.
    if (tone == RefusalHighTone) page_refused();
}

void BrowserHost::toneOff() {
    page_tone_off();
}

void BrowserHost::type(Key key) {
    typed_.push_back(key);
}

void BrowserHost::raiseBreak() {
    page_silence();
    pendingBreak_.raise();
}

}  // namespace brisalven

#pragma once

#include "console/host.h"
#include "console/line_editor.h"
#include "console/screen.h"
#include "console/tone_queue.h"
#include "support/scripted_host.h"

namespace brisalven::testing {

// The pieces of an entry without a Console around them. Tones take no time.
struct EntryFixture {
    PendingBreak pendingBreak;
    ScriptedHost host{pendingBreak};
    Screen screen;
    ToneQueue tones{host, pendingBreak, ToneClock{std::chrono::nanoseconds{0}, false}};
    LineEditor editor;
    EntryDevices devices{screen, host, pendingBreak, tones};

    EntryFixture() {
        screen.bell = [this] { tones.play(BellTone); };
    }
};

}  // namespace brisalven::testing

#pragma once

#include "console/host.h"
#include "console/line_editor.h"
#include "console/screen.h"
#include "console/tone_player.h"
#include "support/scripted_host.h"

namespace brisalven::testing {

// The pieces of an entry without a Console around them. Tones take no time: the host's clock
// is stepped.
struct EntryFixture {
    PendingBreak pendingBreak;
    ScriptedHost host{pendingBreak};
    Screen screen;
    TonePlayer tones{host, pendingBreak, {}};
    LineEditor editor;
    EntryDevices devices{screen, host, pendingBreak, tones};

    EntryFixture() {
        screen.bell = [this] { playTone(tones, BellTone); };
    }
};

}  // namespace brisalven::testing

#pragma once

#include <deque>
#include <optional>

#include "console/host.h"
#include "console/screen.h"
#include "platform/browser/screen_reading.h"

namespace brisalven {

// The host of the web page: the screen is drawn by the page, keys come from its keyboard events
// and tones go to WebAudio. The page's events are handled while the run waits (for a key, or for
// the refusal beep's tone to start); the run then goes on with what they left here. The clock is
// the page's, which runs whether or not the audio may play yet.
class BrowserHost final : public Host {
  public:
    explicit BrowserHost(PendingBreak& pendingBreak);

    std::optional<Key> waitKey(const PendingBreak& pendingBreak,
                               std::optional<HostTime> deadline) override;
    bool keyWaiting() override;
    void present(Screen& screen) override;
    void endRun(Screen& screen) override;
    HostTime now() override;
    bool waitUntil(HostTime deadline, const PendingBreak& pendingBreak) override;
    void toneOn(Tone tone) override;
    void toneOff() override;

    // From the page: a key typed, and the break (Ctrl+Break, the Break button), which silences
    // the tones at once and is taken at the next wait.
    void type(Key key);
    void raiseBreak();

  private:
    void draw(Screen& screen, bool waiting);

    PendingBreak& pendingBreak_;
    std::deque<Key> typed_;
    ScreenReading reading_;
};

}  // namespace brisalven

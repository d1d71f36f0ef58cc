// The page's tone queue until the queue's rules come without a thread of their own: the page
// schedules the tones on its audio clock and tells when the last one has started.
#include <emscripten.h>

#include "console/tone_queue.h"
#include "platform/browser/page.h"

EM_JS(void, page_queue_tone, (int frequencyHz, int ticks),
      { Module.page.audio.queue(frequencyHz, ticks); });
EM_ASYNC_JS(int, page_await_last_tone_start, (), { return await Module.page.audio.lastStarted(); });

namespace brisalven {

ToneQueue::ToneQueue(Host& host, const PendingBreak& pendingBreak, ToneClock clock)
    : host_(host), pendingBreak_(pendingBreak), clock_(clock) {}

ToneQueue::~ToneQueue() = default;

void ToneQueue::play(Tone tone) {
    page_queue_tone(tone.frequencyHz, tone.ticks);
}

bool ToneQueue::playUntilLastStarts(std::span<const Tone> tones) {
    for (const Tone& tone : tones) play(tone);
    if (!pendingBreak_.isPending()) page_await_last_tone_start();
    if (pendingBreak_.isPending()) {
        silence();
        return false;
    }
    return true;
}

void ToneQueue::silence() {
    page_silence();
}

Tone ToneQueue::awaitSounding() {
    return {};
}

Tone ToneQueue::endCurrentTone() {
    return {};
}

}  // namespace brisalven

/*
 * Plays tones in order from the times it is given, moving them one by one from waiting to
 * sounding. Each tone that starts or is dropped adds to passed, which callers compare with an
 * earlier value of queued.
 */
#include "console/tone_queue.h"

namespace brisalven {

bool queueTones(ToneQueue& queue, std::span<const Tone> tones) {
    int ticks = 0;
    for (const Tone& tone : tones) ticks += tone.ticks;
    // The sounding tone does not count: with 51 ticks waiting a 4-tick tone fits, with 52 it is
    // refused.
    if (!queue.waiting.empty() && queue.waitingTicks + ticks > ToneBacklogTicks) return false;
    // One at a time: the deque's range insert is several kilobytes of code in a small build.
    for (const Tone& tone : tones) queue.waiting.push_back(tone);
    queue.waitingTicks += ticks;
    queue.queued += tones.size();
    return true;
}

ToneStep advanceTones(ToneQueue& queue, HostTime now) {
    ToneStep step;
    bool ended = false;
    if (queue.sounding && now >= queue.soundingEnds) {
        queue.sounding.reset();
        ended = true;
    }
    if (!queue.sounding && !queue.waiting.empty()) {
        queue.sounding = queue.waiting.front();
        queue.waiting.pop_front();
        queue.waitingTicks -= queue.sounding->ticks;
        ++queue.passed;
        queue.soundingEnds = now + durationOf(*queue.sounding);
        step.started = queue.sounding;
    } else if (ended) {
        step.fallsSilent = true;
    }
    if (queue.sounding) step.nextLook = queue.soundingEnds;
    return step;
}

bool dropTones(ToneQueue& queue) {
    const bool wasSounding = queue.sounding.has_value();
    // The sounding tone was counted when it started, so only the waiting ones are added.
    queue.passed += queue.waiting.size();
    queue.waiting.clear();
    queue.waitingTicks = 0;
    queue.sounding.reset();
    return wasSounding;
}

}  // namespace brisalven

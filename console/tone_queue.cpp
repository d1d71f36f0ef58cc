#include "console/tone_queue.h"

namespace brisalven {

void queueTone(ToneQueue& queue, Tone tone) {
    queue.waiting.push_back(tone);
    ++queue.queued;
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
    queue.passed += queue.waiting.size();
    queue.waiting.clear();
    queue.sounding.reset();
    return wasSounding;
}

}  // namespace brisalven

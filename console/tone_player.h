#pragma once

#include <optional>
#include <span>

#include "console/host.h"
#include "console/tone_queue.h"

namespace brisalven {

// The tone queue of a run on its host's clock and speaker. The run looks at the queue whenever
// it passes one of these operations, and its key wait wakes at the queue's next deadline, so
// the tones go on while the run does.
struct TonePlayer {
    Host& host;
    const PendingBreak& pendingBreak;
    ToneQueue queue;
};

// Starts and ends the tones that are due; while a break is pending, drops every tone instead.
// Returns when the queue next needs a look; nothing while it is idle.
std::optional<HostTime> serviceTones(TonePlayer& player);

// Queues tones and returns at once.
void playTones(TonePlayer& player, std::span<const Tone> tones);
inline void playTone(TonePlayer& player, Tone tone) {
    playTones(player, std::span<const Tone>(&tone, 1));
}

// Queues the tones and returns as soon as the last of them has started, or at once when the
// backlog turned them away: true then; false as soon as a break is pending instead (the tones
// are dropped).
bool playUntilLastStarts(TonePlayer& player, std::span<const Tone> tones);

// Silences the speaker and drops every waiting tone.
void silenceTones(TonePlayer& player);

}  // namespace brisalven

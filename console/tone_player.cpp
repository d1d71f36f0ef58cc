#include "console/tone_player.h"

namespace brisalven {

std::optional<HostTime> serviceTones(TonePlayer& player) {
    if (player.pendingBreak.isPending()) {
        if (dropTones(player.queue)) player.host.toneOff();
        return std::nullopt;
    }
    if (isIdle(player.queue)) return std::nullopt;  // and the clock needs no reading
    const HostTime now = player.host.now();
    for (;;) {
        const ToneStep step = advanceTones(player.queue, now);
        if (step.started) player.host.toneOn(*step.started);
        if (step.fallsSilent) player.host.toneOff();
        // A tone of no ticks is over at once; the next one starts now.
        if (!step.nextLook || *step.nextLook > now) return step.nextLook;
    }
}

void playTones(TonePlayer& player, std::span<const Tone> tones) {
    queueTones(player.queue, tones);
    serviceTones(player);
}

bool playUntilLastStarts(TonePlayer& player, std::span<const Tone> tones) {
    if (!queueTones(player.queue, tones)) {
        // Turned away by the backlog: they never sound, so there is nothing to wait for.
        serviceTones(player);
        return !player.pendingBreak.isPending();
    }
    const std::uint64_t last = player.queue.queued;
    for (;;) {
        const std::optional<HostTime> nextLook = serviceTones(player);
        if (player.pendingBreak.isPending()) return false;
        if (hasPassed(player.queue, last)) return true;
        if (!player.host.waitUntil(*nextLook, player.pendingBreak)) {
            serviceTones(player);
            return false;
        }
    }
}

void silenceTones(TonePlayer& player) {
    dropTones(player.queue);
    player.host.toneOff();
}

}  // namespace brisalven

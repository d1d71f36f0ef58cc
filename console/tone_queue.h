#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>

namespace brisalven {

// A moment on the host's clock, from whatever origin the host counts.
using HostTime = std::chrono::nanoseconds;

// One tone: a frequency held for a number of PC clock ticks (18.2 a second).
struct Tone {
    int frequencyHz = 0;
    int ticks = 0;
    friend bool operator==(const Tone&, const Tone&) = default;
};

inline constexpr HostTime PcClockTick{54'945'055};  // 1/18.2 s

inline constexpr Tone BellTone{800, 4};  // character code 7
inline constexpr Tone RefusalHighTone{1000, 1};
inline constexpr Tone RefusalLowTone{500, 1};

constexpr HostTime durationOf(Tone tone) {
    return PcClockTick * tone.ticks;
}

// How far ahead the queue holds tones: about 3 s. Tones queued behind that much are dropped,
// so that a flood of bells neither rings on for minutes nor fills the memory.
inline constexpr int ToneBacklogTicks = 55;

// The tones waiting to be played, one after another, and the one sounding. Plain code told the
// time: whoever owns the clock calls advanceTones at the deadline it gives, or later.
struct ToneQueue {
    std::deque<Tone> waiting;
    int waitingTicks = 0;  // the length of the waiting tones together
    std::optional<Tone> sounding;
    HostTime soundingEnds{};
    std::uint64_t queued = 0;  // tones ever queued (not counting those the backlog turned away)
    std::uint64_t passed = 0;  // tones ever started or dropped, in queue order
};

// What the speaker does at one look at the queue.
struct ToneStep {
    std::optional<Tone> started;       // sound this from now on
    bool fallsSilent = false;          // the last tone ended and nothing waits
    std::optional<HostTime> nextLook;  // when the queue next needs a look; nothing while idle
    friend bool operator==(const ToneStep&, const ToneStep&) = default;
};

// Queues the tones behind the others: all of them, or none when the backlog has no room for
// them all (false then). An idle queue takes any.
bool queueTones(ToneQueue& queue, std::span<const Tone> tones);
inline bool queueTone(ToneQueue& queue, Tone tone) {
    return queueTones(queue, std::span<const Tone>(&tone, 1));
}

// Nothing sounding and nothing waiting: the queue needs no look.
inline bool isIdle(const ToneQueue& queue) {
    return !queue.sounding && queue.waiting.empty();
}

// Ends the sounding tone once its time is up and starts the next one then. A look taken late
// starts the next tone late rather than cutting it short: each tone sounds its whole duration.
ToneStep advanceTones(ToneQueue& queue, HostTime now);

// Drops every tone, the sounding one too; true when one was sounding.
bool dropTones(ToneQueue& queue);

// Whether the tone queued as number `count` (queue.queued right after it) has started, or
// was dropped.
inline bool hasPassed(const ToneQueue& queue, std::uint64_t count) {
    return queue.passed >= count;
}

}  // namespace brisalven

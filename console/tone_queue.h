#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

#include "console/host.h"

namespace brisalven {

// One tone: a frequency held for a number of PC clock ticks (18.2 a second).
struct Tone {
    int frequencyHz = 0;
    int ticks = 0;
    friend bool operator==(const Tone&, const Tone&) = default;
};

inline constexpr std::chrono::nanoseconds PcClockTick{54'945'055};  // 1/18.2 s

inline constexpr Tone BellTone{800, 4};  // character code 7
inline constexpr Tone RefusalHighTone{1000, 1};
inline constexpr Tone RefusalLowTone{500, 1};

// How the queue keeps time: ticks of `tick` real time, or, when `stepped`, each tone lasts
// until endCurrentTone is called (for tests, which must not depend on timing).
struct ToneClock {
    std::chrono::nanoseconds tick = PcClockTick;
    bool stepped = false;
};

// Plays tones one after another on the host's speaker from a thread of its own, while the run
// goes on. While nothing waits, the thread sleeps on a condition variable and nothing ticks.
//
// A break may be raised from a signal handler, which silences the speaker itself but cannot
// lock the queue; so the queue looks at the pending break before each tone starts and drops
// everything while one is pending.
class ToneQueue {
  public:
    ToneQueue(Host& host, const PendingBreak& pendingBreak, ToneClock clock = {});
    ~ToneQueue();
    ToneQueue(const ToneQueue&) = delete;
    ToneQueue& operator=(const ToneQueue&) = delete;

    // Queues a tone and returns at once.
    void play(Tone tone);

    // Queues the tones and returns as soon as the last of them has started: true then; false
    // as soon as a break is pending instead (the tones are dropped).
    bool playUntilLastStarts(std::span<const Tone> tones);

    // Silences the speaker and drops every waiting tone.
    void silence();

    // Stepped clock only: waits until a tone sounds (its start is past every check for a break)
    // and returns it; endCurrentTone then ends it.
    Tone awaitSounding();
    Tone endCurrentTone();

  private:
    void run();
    void dropAllLocked();
    bool toneEnded(std::unique_lock<std::mutex>& lock, std::uint64_t drops);

    Host& host_;
    const PendingBreak& pendingBreak_;
    const ToneClock clock_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Tone> waiting_;
    std::optional<Tone> sounding_;
    std::uint64_t queued_ = 0;  // tones ever queued
    std::uint64_t passed_ = 0;  // tones ever started or dropped, in queue order
    std::uint64_t ended_ = 0;   // tones ever played to their end
    std::uint64_t drops_ = 0;   // times the queue was dropped
    bool endRequested_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace brisalven

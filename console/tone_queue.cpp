#include "console/tone_queue.h"

#include <pthread.h>

#include <csignal>

namespace brisalven {

namespace {
// How often a caller waiting for a tone looks for a break, which a signal handler raises
// without waking anyone.
constexpr std::chrono::milliseconds BreakPollInterval{2};
}  // namespace

ToneQueue::ToneQueue(Host& host, const PendingBreak& pendingBreak, ToneClock clock)
    : host_(host), pendingBreak_(pendingBreak), clock_(clock), worker_([this] { run(); }) {}

ToneQueue::~ToneQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void ToneQueue::play(Tone tone) {
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back(tone);
        ++queued_;
    }
    changed_.notify_all();
}

bool ToneQueue::playUntilLastStarts(std::span<const Tone> tones) {
    std::unique_lock lock(mutex_);
    const std::uint64_t drops = drops_;
    for (const Tone& tone : tones) waiting_.push_back(tone);
    queued_ += tones.size();
    const std::uint64_t last = queued_;
    changed_.notify_all();
    while (!changed_.wait_for(lock, BreakPollInterval, [&] {
        return passed_ >= last || drops_ != drops || pendingBreak_.isPending();
    })) {
    }
    if (drops_ != drops || pendingBreak_.isPending()) {
        dropAllLocked();
        return false;
    }
    return true;
}

void ToneQueue::silence() {
    std::lock_guard lock(mutex_);
    dropAllLocked();
}

Tone ToneQueue::awaitSounding() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return sounding_.has_value() && !endRequested_; });
    return *sounding_;
}

Tone ToneQueue::endCurrentTone() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return sounding_.has_value() && !endRequested_; });
    const Tone tone = *sounding_;
    const std::uint64_t ended = ended_;
    endRequested_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return ended_ != ended || !endRequested_; });
    return tone;
}

void ToneQueue::dropAllLocked() {
    passed_ += waiting_.size();
    waiting_.clear();
    sounding_.reset();
    endRequested_ = false;
    ++drops_;
    host_.toneOff();
    changed_.notify_all();
}

// Waits out the sounding tone; false when it was cut short by a drop or by the queue's end.
bool ToneQueue::toneEnded(std::unique_lock<std::mutex>& lock, std::uint64_t drops) {
    const auto cutShort = [&] { return stopping_ || drops_ != drops; };
    if (clock_.stepped) {
        changed_.wait(lock, [&] { return cutShort() || endRequested_; });
    } else {
        const auto end = std::chrono::steady_clock::now() + clock_.tick * sounding_->ticks;
        changed_.wait_until(lock, end, cutShort);
    }
    return !cutShort();
}

void ToneQueue::run() {
    // Signals are for the thread that waits for keys. One that ends the run, taken here while
    // that thread goes on and stops the process for the terminal (SIGTTOU), would leave the run
    // stopped instead of ended.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
        if (stopping_) break;
        if (pendingBreak_.isPending()) {
            dropAllLocked();
            continue;
        }
        const Tone tone = waiting_.front();
        waiting_.pop_front();
        ++passed_;
        host_.toneOn(tone.frequencyHz);
        // A break raised while the tone was being switched on must not leave it sounding.
        if (pendingBreak_.isPending()) {
            dropAllLocked();
            continue;
        }
        sounding_ = tone;
        changed_.notify_all();
        const std::uint64_t drops = drops_;
        if (!toneEnded(lock, drops)) continue;
        sounding_.reset();
        endRequested_ = false;
        ++ended_;
        if (waiting_.empty()) host_.toneOff();
        changed_.notify_all();
    }
    if (sounding_) host_.toneOff();
}

}  // namespace brisalven

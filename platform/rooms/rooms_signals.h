#pragma once

// The signals that stop a batch at a record's edge, and the flag their handler sets.

#include <signal.h>

#include <array>
#include <csignal>
#include <cstddef>

namespace brisalven {

// The signal that asked the batch to stop, 0 before one came.
inline volatile std::sig_atomic_t stopSignal = 0;

extern "C" inline void onStopSignal(int signalNumber) {
    stopSignal = signalNumber;
}

// While the batch runs, SIGINT, SIGTERM and SIGHUP ask it to stop at a record's edge. Each
// takes its default again as it comes, so that a second one ends the process even while the
// output waits on a reader that takes nothing. One ignored from the start (nohup) stays so.
// No SA_RESTART: a read that waits for more input is cut short and the stop seen at once.
class StopSignals {
  public:
    StopSignals() {
        stopSignal = 0;
        for (std::size_t i = 0; i < Signals.size(); ++i) {
            sigaction(Signals[i], nullptr, &old_[i]);
            if (old_[i].sa_handler == SIG_IGN) continue;
            struct sigaction action {};
            action.sa_handler = onStopSignal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESETHAND;
            sigaction(Signals[i], &action, nullptr);
        }
    }
    ~StopSignals() {
        for (std::size_t i = 0; i < Signals.size(); ++i) sigaction(Signals[i], &old_[i], nullptr);
    }
    // The signals it takes over.
    static sigset_t signals() {
        sigset_t set;
        sigemptyset(&set);
        for (const int signalNumber : Signals) sigaddset(&set, signalNumber);
        return set;
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

  private:
    static constexpr std::array<int, 3> Signals{SIGINT, SIGTERM, SIGHUP};
    std::array<struct sigaction, Signals.size()> old_{};
};

}  // namespace brisalven

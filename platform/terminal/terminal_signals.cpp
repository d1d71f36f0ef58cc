#include "platform/terminal/terminal_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <time.h>
#ifdef __linux__
#include <linux/kd.h>
#endif

#include <cerrno>
#include <csignal>

namespace brisalven {

TerminalSignalState signalState;
std::atomic<bool> terminalHostExists{false};

static_assert(std::atomic<int>::is_always_lock_free);

namespace {

// How long an ending signal's hand-back waits for a terminal that reads nothing of the output
// (a stopped emulator, flow control) before the run ends all the same.
constexpr int HandBackWaitMs = 500;
// How often the break's timer looks at the terminal, and how many looks in a row must find it
// taking nothing: a reader that is only slow to be scheduled once ends no run.
constexpr suseconds_t BreakTickMicroseconds = 400'000;
constexpr int StillTicksToEnd = 2;
constexpr int DrainPollMs = 5;

// Besides the ending ones.
constexpr int HandledSignals[] = {SIGINT, SIGWINCH, SIGTSTP, SIGCONT};
constexpr int IgnoredSignals[] = {SIGPIPE, SIGXFSZ};
// Those whose default ends the process, but for the faults (SIGSEGV, SIGFPE, SIGABRT, ...),
// which the sanitizers and the core dump have to see as they are; and the real-time ones.
constexpr int EndingSignals[] = {
    SIGTERM,   SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

template <typename Action>
void forEachTakenSignal(Action action) {
    for (int signalNumber : HandledSignals) action(signalNumber);
    for (int signalNumber : IgnoredSignals) action(signalNumber);
    for (int signalNumber : EndingSignals) action(signalNumber);
    for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber)
        action(signalNumber);
}

void wake() {
    int savedErrno = errno;
    char byte = 1;
    [[maybe_unused]] ssize_t ignored = ::write(signalState.wakeWrite, &byte, 1);
    errno = savedErrno;
}

long long nowMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int msUntil(long long deadline) {
    const long long left = deadline - nowMs();
    return left <= 0 ? 0 : static_cast<int>(left);
}

// As writeAll, but on a descriptor made non-blocking, giving up at the deadline.
void writeBefore(int fd, const char* bytes, std::size_t length, long long deadline) {
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written > 0) {
            bytes += written;
            length -= static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno != EINTR && errno != EAGAIN) return;
        const int timeout = msUntil(deadline);
        if (timeout == 0) return;
        pollfd output{fd, POLLOUT, 0};
        ::poll(&output, 1, timeout);
    }
}

// Until the terminal has taken what was written, or the deadline.
void drainBefore(int fd, long long deadline) {
    int queued = 0;
    while (::ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0 && msUntil(deadline) > 0) {
        ::poll(nullptr, 0, DrainPollMs);
    }
}

// The terminal's modes back, and as much of its screen as it takes within the wait.
void handBackTerminal() {
    const int fd = signalState.ttyFd;
    const long long deadline = nowMs() + HandBackWaitMs;
    // The flag belongs to the terminal's open file, which the shell shares: put back below.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    writeBefore(fd, signalState.handBack.data(), signalState.handBackLength, deadline);
    const TerminalSignalState::LastScreen& last =
        signalState.lastScreen[signalState.lastScreenIndex.load()];
    writeBefore(fd, last.bytes.data(), last.length, deadline);
    drainBefore(fd, deadline);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags);
    tcflush(STDIN_FILENO, TCIFLUSH);  // the run's typeahead is not the shell's
    tcsetattr(fd, TCSANOW, &signalState.savedTermios);
}

// The output queue at the break timer's last tick, -1 before the first; and the ticks in a row
// that found the terminal taking nothing.
std::atomic<int> queuedAtLastTick{-1};
std::atomic<int> stillTicks{0};

// Whether the terminal is taking the run's output: it has room for more, and what is queued
// for it is gone or has changed since the last tick (a slow line, not a stopped one).
bool outputMoving() {
    const int fd = signalState.ttyFd;
    int queued = 0;
    if (::ioctl(fd, TIOCOUTQ, &queued) != 0) queued = 0;
    pollfd output{fd, POLLOUT, 0};
    const bool room = ::poll(&output, 1, 0) == 1 && (output.revents & POLLOUT) != 0;
    return room && (queued == 0 || queued != queuedAtLastTick.exchange(queued));
}

void startBreakTimer() {
    itimerval timer{};
    timer.it_value.tv_usec = BreakTickMicroseconds;
    setitimer(ITIMER_REAL, &timer, nullptr);
}

extern "C" void onTerminalBreakSignal(int) {
    speakerOff();
    if (signalState.pendingBreak != nullptr) signalState.pendingBreak->raise();
    armBreakTimer();
    wake();
}

extern "C" void onTerminalResizeSignal(int) {
    signalState.resized.store(true);
    wake();
}

extern "C" void onTerminalSuspendSignal(int) {
    signalState.suspendRequested.store(true);
    wake();
}

extern "C" void onTerminalContinueSignal(int) {
    signalState.continued.store(true);
    wake();
}

extern "C" void onTerminalEndingSignal(int signalNumber) {
    speakerOff();
    if (signalNumber == SIGALRM && signalState.breakTimerArmed.load()) {
        // The break's timer. While the terminal is the shell's (the run stopped, or in the
        // background), or takes the output however slowly, the break waits for the run;
        // otherwise the terminal reads nothing, and the run ends as SIGINT would.
        if (signalState.handedBack.load() || outputMoving()) {
            stillTicks.store(0);
            return startBreakTimer();
        }
        if (stillTicks.fetch_add(1) + 1 < StillTicksToEnd) return startBreakTimer();
        signalNumber = SIGINT;
    }
    if (!signalState.handedBack.load()) {
        handBackTerminal();
    } else if (::tcgetpgrp(signalState.ttyFd) == ::getpgrp()) {
        // Brought back to the front but not yet redrawn: the modes may be ours already, the
        // screen is still the shell's. (From the background, tcsetattr would stop the run.)
        tcsetattr(signalState.ttyFd, TCSANOW, &signalState.savedTermios);
    }
    // The signal's own end, so that the status tells it (128 plus its number).
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

void (*handlerOf(int signalNumber))(int) {
    switch (signalNumber) {
        case SIGINT:
            return onTerminalBreakSignal;
        case SIGWINCH:
            return onTerminalResizeSignal;
        case SIGTSTP:
            return onTerminalSuspendSignal;
        case SIGCONT:
            return onTerminalContinueSignal;
        case SIGPIPE:
        case SIGXFSZ:
            return SIG_IGN;
        default:
            return onTerminalEndingSignal;
    }
}

}  // namespace

SavedSignalActions takeOverTerminalSignals() {
    SavedSignalActions oldActions{};
    sigset_t blocked;
    sigemptyset(&blocked);
    forEachTakenSignal([&](int signalNumber) { sigaddset(&blocked, signalNumber); });
    forEachTakenSignal([&](int signalNumber) {
        struct sigaction& old = oldActions[static_cast<std::size_t>(signalNumber)];
        sigaction(signalNumber, nullptr, &old);
        // An ending signal ignored on purpose (nohup's SIGHUP, a background job's SIGQUIT) stays
        // ignored; SIGALRM is the break's timer.
        const bool ending = handlerOf(signalNumber) == onTerminalEndingSignal;
        if (ending && signalNumber != SIGALRM && old.sa_handler == SIG_IGN) return;
        struct sigaction action {};
        action.sa_handler = handlerOf(signalNumber);
        action.sa_mask = blocked;
        action.sa_flags = signalNumber == SIGWINCH || signalNumber == SIGCONT ? SA_RESTART : 0;
        sigaction(signalNumber, &action, nullptr);
    });
    return oldActions;
}

void restoreSignals(const SavedSignalActions& old) {
    forEachTakenSignal([&](int signalNumber) {
        sigaction(signalNumber, &old[static_cast<std::size_t>(signalNumber)], nullptr);
    });
}

void armBreakTimer() {
    if (signalState.breakTimerArmed.exchange(true)) return;
    queuedAtLastTick.store(-1);
    stillTicks.store(0);
    startBreakTimer();
}

void disarmBreakTimer() {
    itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    signalState.breakTimerArmed.store(false);
}

void speakerOff() {
#ifdef __linux__
    if (signalState.realTones) {
        int savedErrno = errno;
        ::ioctl(signalState.ttyFd, KIOCSOUND, 0);
        errno = savedErrno;
    }
#endif
}

}  // namespace brisalven

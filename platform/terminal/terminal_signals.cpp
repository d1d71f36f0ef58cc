#include "platform/terminal/terminal_signals.h"

#include <sys/ioctl.h>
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

constexpr int TakenSignals[TakenSignalCount] = {SIGINT,  SIGWINCH, SIGTSTP, SIGCONT,
                                                SIGTERM, SIGHUP,   SIGQUIT};

void wake() {
    int savedErrno = errno;
    char byte = 1;
    [[maybe_unused]] ssize_t ignored = ::write(signalState.wakeWrite, &byte, 1);
    errno = savedErrno;
}

void handBackTerminal() {
    writeAll(signalState.ttyFd, signalState.handBack.data(), signalState.handBackLength);
    const TerminalSignalState::LastScreen& last =
        signalState.lastScreen[signalState.lastScreenIndex.load()];
    writeAll(signalState.ttyFd, last.bytes.data(), last.length);
    tcflush(STDIN_FILENO, TCIFLUSH);  // the run's typeahead is not the shell's
    tcsetattr(signalState.ttyFd, TCSADRAIN, &signalState.savedTermios);
}

extern "C" void onTerminalBreakSignal(int) {
    speakerOff();
    if (signalState.pendingBreak != nullptr) signalState.pendingBreak->raise();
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
    if (!signalState.handedBack.load()) {
        handBackTerminal();
    } else if (::tcgetpgrp(signalState.ttyFd) == ::getpgrp()) {
        // Brought back to the front but not yet redrawn: the modes may be ours already, the
        // screen is still the shell's. (From the background, tcsetattr would stop the run.)
        tcsetattr(signalState.ttyFd, TCSADRAIN, &signalState.savedTermios);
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
        default:
            return onTerminalEndingSignal;
    }
}

}  // namespace

SavedSignalActions takeOverTerminalSignals() {
    SavedSignalActions oldActions{};
    for (std::size_t i = 0; i < std::size(TakenSignals); ++i) {
        struct sigaction action {};
        action.sa_handler = handlerOf(TakenSignals[i]);
        sigemptyset(&action.sa_mask);
        for (int blocked : TakenSignals) sigaddset(&action.sa_mask, blocked);
        action.sa_flags =
            TakenSignals[i] == SIGWINCH || TakenSignals[i] == SIGCONT ? SA_RESTART : 0;
        sigaction(TakenSignals[i], &action, &oldActions[i]);
    }
    return oldActions;
}

void restoreSignals(const SavedSignalActions& old) {
    for (std::size_t i = 0; i < std::size(TakenSignals); ++i) {
        sigaction(TakenSignals[i], &old[i], nullptr);
    }
}

void writeAll(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        ssize_t written = ::write(fd, bytes, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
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

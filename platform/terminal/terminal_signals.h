#pragma once

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstddef>

#include "console/host.h"

namespace brisalven {

// What the signal handlers share with the terminal host. Handlers only read the fixed parts and
// store atomics, and write() to the terminal or the wake pipe.
struct TerminalSignalState {
    PendingBreak* pendingBreak = nullptr;
    int ttyFd = STDOUT_FILENO;
    int wakeRead = -1;
    int wakeWrite = -1;
    bool realTones = false;

    termios savedTermios{};

    // The terminal's own modes again: attributes off, cursor normal and of its own shape,
    // keypad off. Fixed at the start.
    std::array<char, 256> handBack{};
    std::size_t handBackLength = 0;

    // What a signal that ends the run writes after the hand-back, so that the last screen stays
    // above the shell's prompt: the screen's rows again, after leaving the alternate screen; or,
    // without one, the move to the row below the cursor. Two buffers, so that a handler always
    // reads a whole one.
    struct LastScreen {
        std::array<char, 1 << 16> bytes{};  // a whole screen, each cell in a colour of its own
        std::size_t length = 0;
    };
    std::array<LastScreen, 2> lastScreen{};
    std::atomic<int> lastScreenIndex{0};

    // The terminal is the shell's again: from a suspension to the first update after it, and
    // after the hand-back at the end. A signal that ends the run then leaves it alone.
    std::atomic<bool> handedBack{false};

    // A break was raised, and the run is to take it and hand the terminal back: the timer's
    // SIGALRM looks at the terminal now and then, and ends the run with SIGINT's own status
    // once the terminal has taken none of its output for most of a second.
    std::atomic<bool> breakTimerArmed{false};

    std::atomic<bool> resized{false};
    std::atomic<bool> continued{false};
    std::atomic<bool> suspendRequested{false};
};

extern TerminalSignalState signalState;

// Only one terminal host may exist at a time.
extern std::atomic<bool> terminalHostExists;

// The signals the terminal host takes over: SIGINT (the break), SIGWINCH, SIGTSTP, SIGCONT, every
// signal whose default ends the process but for the faults of the program itself (SIGTERM,
// SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, the real-time ones, ...), each of which hands the terminal
// back and then ends the run as the signal does (one ignored from the start stays so); and
// SIGPIPE and SIGXFSZ, ignored, whose causes come back as write errors. The old actions, by
// signal number.
using SavedSignalActions = std::array<struct sigaction, NSIG>;

// Puts in the host's handlers; returns the actions they replace.
SavedSignalActions takeOverTerminalSignals();
void restoreSignals(const SavedSignalActions& old);

// The break's timer (breakTimerArmed): armed by the break's handler, disarmed at the hand-back.
void armBreakTimer();
void disarmBreakTimer();

// Silences the Linux console's speaker where the run sounds it; safe in a signal handler.
void speakerOff();

}  // namespace brisalven

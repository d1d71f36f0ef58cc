/*
 * Turns SIGINT into a raise on the PendingBreak last handed in, which the handler reaches through
 * a file-wide pointer.
 */
#include "platform/text/break_signal.h"

#include <csignal>

namespace brisalven {

namespace {

PendingBreak* breakToRaise = nullptr;

extern "C" void onBreakSignal(int) {
    if (breakToRaise != nullptr) breakToRaise->raise();
}

}  // namespace

void takeOverBreakSignal(PendingBreak& pendingBreak) {
    // Set before sigaction, so that the first signal finds it; the object must outlive the
    // handler.
    breakToRaise = &pendingBreak;
    struct sigaction action {};
    action.sa_handler = onBreakSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace brisalven

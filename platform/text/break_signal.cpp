#include "platform/text/break_signal.h"

#include <csignal>

namespace brisalven {

namespace {

PendingBreak* breakToRaise = nullptr;
Host* speakerHost = nullptr;

extern "C" void onBreakSignal(int) {
    if (speakerHost != nullptr) speakerHost->toneOff();
    if (breakToRaise != nullptr) breakToRaise->raise();
}

}  // namespace

void takeOverBreakSignal(PendingBreak& pendingBreak, Host& host) {
    breakToRaise = &pendingBreak;
    speakerHost = &host;
    struct sigaction action {};
    action.sa_handler = onBreakSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace brisalven

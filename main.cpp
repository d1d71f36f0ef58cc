#include <unistd.h>

#include <cstdio>
#include <memory>

#include "console/screen_console.h"
#include "estimator/questionnaire.h"
#include "platform/terminal/terminal_host.h"
#include "platform/text/break_signal.h"
#include "platform/text/text_host.h"
#include "runtime/run_end.h"

using namespace brisalven;

int main() {
    PendingBreak pendingBreak;
    std::unique_ptr<Host> host = makeTerminalHost(pendingBreak);

    if (!host) {
        host = std::make_unique<TextHost>(STDIN_FILENO, stdout);
        takeOverBreakSignal(pendingBreak);
    }
    ScreenConsole console(*host, pendingBreak);
    return runEstimate(console);
}

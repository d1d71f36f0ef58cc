#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "console/screen_console.h"
#include "estimator/questionnaire.h"
#include "platform/terminal/terminal_host.h"
#include "platform/text/break_signal.h"
#include "platform/text/text_host.h"
#include "runtime/run_end.h"

using namespace brisalven;

namespace {

// Exit statuses of the command, beside the end statuses of a run (0, 3) and 128 plus a signal.
constexpr int UsageErrorStatus = 2;
constexpr int WriteErrorStatus = 4;

constexpr const char* UsageText =
    "Usage: brisalven [OPTION]\n"
    "Estimate the cooling load of a room and the size of the room air conditioner it needs.\n"
    "\n"
    "Asks its questions full-screen in a terminal; when standard input or standard output is\n"
    "not a terminal, reads the answers from standard input, one a line, and writes a\n"
    "transcript of the screen on standard output.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Exit status: 0 after the result lines, 2 for a wrong command line, 3 after an error\n"
    "such as Overflow or a break, 4 when the output could not be written, 128 plus the\n"
    "signal's number after a signal that ended the run.\n"
    "The manual page brisalven(1) tells the questions, the keys and the number entry.\n";

enum class Request { Run, Help, Version, Wrong };

int writeErrorEnd(int errorNumber) {
    std::fprintf(stderr, "brisalven: write error: %s\n", std::strerror(errorNumber));
    return WriteErrorStatus;
}

// What the arguments ask for; a wrong one is told on standard error. A wrong argument anywhere
// wins, otherwise the first of --help and --version. "--" ends the options; the program takes
// no operands.
Request readCommandLine(int argc, char** argv) {
    bool optionsEnded = false;
    Request request = Request::Run;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
            if (request == Request::Run) request = Request::Help;
        } else if (!optionsEnded && argument == "--version") {
            if (request == Request::Run) request = Request::Version;
        } else {
            if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
                std::fprintf(stderr, "brisalven: unrecognized option '%s'\n", argv[i]);
            } else {
                std::fprintf(stderr, "brisalven: unexpected argument '%s'\n", argv[i]);
            }
            std::fputs("Try 'brisalven --help' for more information.\n", stderr);
            return Request::Wrong;
        }
    }
    return request;
}

int printAndExit(const char* text) {
    std::fputs(text, stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return writeErrorEnd(errno);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    switch (readCommandLine(argc, argv)) {
        case Request::Help:
            return printAndExit(UsageText);
        case Request::Version:
            return printAndExit("brisalven " BRISALVEN_VERSION "\n");
        case Request::Wrong:
            return UsageErrorStatus;
        case Request::Run:
            break;
    }

    PendingBreak pendingBreak;
    std::unique_ptr<Host> host = makeTerminalHost(pendingBreak);

    if (!host) {
        host = std::make_unique<TextHost>(STDIN_FILENO, stdout);
        takeOverBreakSignal(pendingBreak);
    }
    ScreenConsole console(*host, pendingBreak);
    try {
        return runEstimate(console);
    } catch (const OutputFailed& failure) {
        return writeErrorEnd(failure.errorNumber);
    }
}

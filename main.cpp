#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen_console.h"
#include "estimator/questionnaire.h"
#include "estimator/report_html.h"
#include "estimator/visible_text.h"
#include "estimator/worksheet.h"
#include "platform/common/cp437.h"
#include "platform/common/write_all.h"
#include "platform/rooms/csv_reader.h"
#include "platform/rooms/room_layout.h"
#include "platform/rooms/rooms_compare.h"
#include "platform/rooms/rooms_run.h"
#include "platform/terminal/terminal_host.h"
#include "platform/text/break_signal.h"
#include "platform/text/text_host.h"
#include "platform/text/transcript_keeper.h"
#include "runtime/run_end.h"

using namespace brisalven;

namespace {

// Exit statuses of the command, beside the end statuses of a run (0, 3) and 128 plus a signal.
constexpr int UsageErrorStatus = 2;
constexpr int WriteErrorStatus = 4;

constexpr const char* UsageText =
    "Usage: brisalven [OPTION]\n"
    "  or:  brisalven --compare A B [--output=csv|json]\n"
    "Estimate the cooling load of a room and the size of the room air conditioner it needs.\n"
    "\n"
    "Asks its questions full-screen when standard input is a terminal (on the terminal itself\n"
    "when standard output goes to a file or a pipe); otherwise reads the answers from\n"
    "standard input, one a line, and writes a transcript of the screen on standard output.\n"
    "\n"
    "  -h, --help           show this help and exit\n"
    "      --version        show the version and exit\n"
    "      --output=FORMAT  what the run writes on standard output: transcript (the\n"
    "                       screen's text, the default), worksheet (how the estimate\n"
    "                       was made, as a table), json or csv (the same, for programs),\n"
    "                       html (a report to keep: one self-contained document)\n"
    "      --link-base=URL  in the html report, a result link to the web page at URL\n"
    "      --rooms=FILE     estimate every room of a CSV file (- for standard input)\n"
    "                       whose header names the answers; writes a record a room\n"
    "                       (--output=csv, the default, json or worksheet), then the\n"
    "                       house's total; or --output=html, the house's report\n"
    "      --encoding=NAME  the encoding of the file of --rooms, as iconv names it\n"
    "                       (CP1252, LATIN1, UTF-16...); UTF-8 unless told\n"
    "      --carry=NAME,... with --rooms: the file's extra columns of these names,\n"
    "                       written unchanged in every record after the room's name\n"
    "      --check          with --rooms: compare every value the file holds that\n"
    "                       Brisalven computed with the value computed again\n"
    "      --columns=LIST   the columns of the csv or json records of --rooms: names\n"
    "                       as the csv header has them, separated by commas, or the\n"
    "                       groups summary (room, its results, status, message),\n"
    "                       answers and all (the default)\n"
    "      --compare A B    compare two files of rooms, each as --rooms reads it: the\n"
    "                       answers that differ, the gains and totals they move, B - A,\n"
    "                       rooms added and removed, the house (a table, or --output=\n"
    "                       csv or json)\n"
    "      --strict         end the run at the first line that number entry refuses\n"
    "                       (?Redo from start) instead of asking again\n"
    "\n"
    "Exit status: 0 after the result lines, 2 for a wrong command line, 3 after an error\n"
    "such as Overflow or a break, 4 when the output could not be written, 5 when --strict\n"
    "ended the run at a refused line, 128 plus the signal's number after a signal that\n"
    "ended the run. With --rooms: 0 when every room was computed, 1 when some failed, 2\n"
    "for a wrong command line or file, 4 as above; with --check: 0 when every value\n"
    "agrees, 1 when one differs. With --compare: 0 when nothing differs, 1 when\n"
    "something does, 2 for trouble (as cmp and diff).\n"
    "The manual page brisalven(1) tells the questions, the keys and the number entry.\n";

enum class Request { Run, Help, Version, Wrong };

struct CommandLine {
    Request request = Request::Run;
    OutputFormat output = OutputFormat::Transcript;
    bool outputGiven = false;
    std::optional<std::string_view> rooms{};  // the file of --rooms
    std::string_view linkBase{};              // the page's address, for the report's links
    std::string_view encoding{};              // of the file of --rooms; empty for UTF-8
    RoomsReading reading{};                   // --carry and --check
    bool readingGiven = false;
    std::optional<RoomsColumns> columns{};                     // of --columns; all where not given
    bool strict = false;                                       // a refused line ends the run
    std::optional<std::array<std::string_view, 2>> compare{};  // the files of --compare
};

constexpr std::string_view OutputOption = "--output";
constexpr std::string_view RoomsOption = "--rooms";
constexpr std::string_view LinkBaseOption = "--link-base";
constexpr std::string_view ColumnsOption = "--columns";
constexpr std::string_view EncodingOption = "--encoding";
constexpr std::string_view CarryOption = "--carry";

// The names of --carry=NAME,...: each an extra column, not one Brisalven writes itself.
bool readCarried(std::optional<std::string_view> value, std::vector<std::string>& names) {
    if (!value || value->empty()) {
        std::fputs("brisalven: option '--carry' needs the names of columns, separated by commas\n",
                   stderr);
        return false;
    }
    std::string_view rest = *value;
    while (true) {
        const std::size_t comma = rest.find(',');
        std::string_view name = rest.substr(0, comma);
        while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
            name.remove_prefix(1);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
        if (name.empty()) {
            std::fputs("brisalven: option '--carry' has an empty name\n", stderr);
            return false;
        }
        if (isKnownColumn(name)) {
            std::fprintf(stderr,
                         "brisalven: --carry names extra columns; %s is one that Brisalven reads "
                         "or writes\n",
                         visibleText(name).c_str());
            return false;
        }
        names.emplace_back(name);
        if (comma == std::string_view::npos) return true;
        rest.remove_prefix(comma + 1);
    }
}

// Whether `argument` is `option` alone or `option=VALUE`.
bool isOption(std::string_view argument, std::string_view option) {
    return argument == option || (argument.starts_with(option) && argument.size() > option.size() &&
                                  argument[option.size()] == '=');
}

// The value of OPTION=VALUE, or of OPTION VALUE from the next argument.
std::optional<std::string_view> optionValue(std::string_view option, int argc, char** argv,
                                            int& i) {
    const std::string_view argument = argv[i];
    if (argument.size() > option.size()) return argument.substr(option.size() + 1);
    if (i + 1 < argc) return std::string_view(argv[++i]);
    return std::nullopt;
}
constexpr const char* HelpHint = "Try 'brisalven --help' for more information.\n";

std::optional<OutputFormat> outputFormatNamed(std::string_view name) {
    if (name == "transcript") return OutputFormat::Transcript;
    if (name == "worksheet") return OutputFormat::Worksheet;
    if (name == "json") return OutputFormat::Json;
    if (name == "csv") return OutputFormat::Csv;
    if (name == "html") return OutputFormat::Html;
    return std::nullopt;
}

// The format of --output=FORMAT or --output FORMAT; nothing, after a message, for a missing
// or unknown one.
std::optional<OutputFormat> readOutputFormat(std::optional<std::string_view> value) {
    if (!value || value->empty()) {
        std::fputs(
            "brisalven: option '--output' needs a format: transcript, worksheet, json, "
            "csv or html\n",
            stderr);
        return std::nullopt;
    }
    const std::optional<OutputFormat> format = outputFormatNamed(*value);
    if (!format) {
        std::fprintf(stderr,
                     "brisalven: unknown output format '%s'; use transcript, worksheet, json, "
                     "csv or html\n",
                     visibleText(*value).c_str());
    }
    return format;
}

int writeErrorEnd(int errorNumber) {
    std::fprintf(stderr, "brisalven: write error: %s\n", std::strerror(errorNumber));
    return WriteErrorStatus;
}

// What the arguments ask for; a wrong one is told on standard error. A wrong argument anywhere
// wins, otherwise the first of --help and --version. "--" ends the options; the program takes
// no operands.
CommandLine readCommandLine(int argc, char** argv) {
    bool optionsEnded = false;
    CommandLine line;
    Request& request = line.request;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
            if (request == Request::Run) request = Request::Help;
        } else if (!optionsEnded && argument == "--version") {
            if (request == Request::Run) request = Request::Version;
        } else if (!optionsEnded && isOption(argument, OutputOption)) {
            const std::optional<OutputFormat> format =
                readOutputFormat(optionValue(OutputOption, argc, argv, i));
            if (!format) {
                std::fputs(HelpHint, stderr);
                return {Request::Wrong};
            }
            line.output = *format;
            line.outputGiven = true;
        } else if (!optionsEnded && isOption(argument, LinkBaseOption)) {
            const std::optional<std::string_view> base = optionValue(LinkBaseOption, argc, argv, i);
            if (!base || !isLinkBase(*base)) {
                std::fputs(
                    "brisalven: option '--link-base' needs the page's http or https address\n",
                    stderr);
                std::fputs(HelpHint, stderr);
                return {Request::Wrong};
            }
            line.linkBase = *base;
        } else if (!optionsEnded && isOption(argument, RoomsOption)) {
            line.rooms = optionValue(RoomsOption, argc, argv, i);
            if (!line.rooms || line.rooms->empty()) {
                std::fputs("brisalven: option '--rooms' needs a file (- for standard input)\n",
                           stderr);
                std::fputs(HelpHint, stderr);
                return {Request::Wrong};
            }
        } else if (!optionsEnded && isOption(argument, CarryOption)) {
            if (!readCarried(optionValue(CarryOption, argc, argv, i), line.reading.carried)) {
                std::fputs(HelpHint, stderr);
                return {Request::Wrong};
            }
            line.readingGiven = true;
        } else if (!optionsEnded && argument == "--check") {
            line.reading.check = true;
            line.readingGiven = true;
        } else if (!optionsEnded && isOption(argument, ColumnsOption)) {
            const std::optional<std::string_view> list = optionValue(ColumnsOption, argc, argv, i);
            std::string problem;
            line.columns = roomsColumnsNamed(list.value_or(""), problem);
            if (!line.columns) {
                std::fprintf(stderr, "brisalven: %s\n", problem.c_str());
                std::fputs(HelpHint, stderr);
                return {Request::Wrong};
            }
        } else if (!optionsEnded && argument == "--compare") {
            if (i + 2 >= argc) {
                std::fputs("brisalven: option '--compare' needs two files (- for standard input)\n",
                           stderr);
                std::fputs(HelpHint, stderr);
                return {Request::Wrong};
            }
            line.compare = {argv[i + 1], argv[i + 2]};
            i += 2;
        } else if (!optionsEnded && argument == "--strict") {
            line.strict = true;
        } else if (!optionsEnded && isOption(argument, EncodingOption)) {
            const std::optional<std::string_view> name = optionValue(EncodingOption, argc, argv, i);
            if (!name || name->empty() || !encodingKnown(*name)) {
                if (!name || name->empty()) {
                    std::fputs(
                        "brisalven: option '--encoding' needs a name (iconv -l lists them)\n",
                        stderr);
                } else {
                    std::fprintf(stderr, "brisalven: unknown encoding '%s' (iconv -l lists them)\n",
                                 visibleText(*name).c_str());
                }
                std::fputs(HelpHint, stderr);
                return {Request::Wrong};
            }
            line.encoding = *name;
        } else {
            if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
                std::fprintf(stderr, "brisalven: unrecognized option '%s'\n",
                             visibleText(argument).c_str());
            } else {
                std::fprintf(stderr, "brisalven: unexpected argument '%s'\n",
                             visibleText(argument).c_str());
            }
            std::fputs(HelpHint, stderr);
            return {Request::Wrong};
        }
    }
    if (line.compare) {
        const char* wrong = nullptr;
        if (line.rooms) wrong = "brisalven: --compare reads its two files, not --rooms\n";
        if (line.strict)
            wrong = "brisalven: --strict is for answers typed or piped, not --compare\n";
        if (line.outputGiven && line.output != OutputFormat::Csv &&
            line.output != OutputFormat::Json)
            wrong = "brisalven: --compare writes a table (the default), csv or json\n";
        if ((*line.compare)[0] == "-" && (*line.compare)[1] == "-")
            wrong = "brisalven: --compare reads standard input for one of its files only\n";
        if (wrong != nullptr) {
            std::fputs(wrong, stderr);
            std::fputs(HelpHint, stderr);
            return {Request::Wrong};
        }
    }
    if (!line.encoding.empty() && !line.rooms && !line.compare) {
        std::fputs("brisalven: --encoding tells the encoding of the file of --rooms\n", stderr);
        std::fputs(HelpHint, stderr);
        return {Request::Wrong};
    }
    if (line.readingGiven && !line.rooms) {
        std::fputs("brisalven: --carry and --check read the file of --rooms\n", stderr);
        std::fputs(HelpHint, stderr);
        return {Request::Wrong};
    }
    if (line.columns && (!line.rooms || line.output == OutputFormat::Worksheet ||
                         line.output == OutputFormat::Html)) {
        std::fputs(
            "brisalven: --columns chooses the columns of the csv or json output of --rooms\n",
            stderr);
        std::fputs(HelpHint, stderr);
        return {Request::Wrong};
    }
    if (line.columns && !line.reading.carried.empty()) {
        // The carried columns have no place among the chosen ones, which name only what
        // Brisalven writes.
        std::fputs("brisalven: --columns and --carry go one without the other\n", stderr);
        std::fputs(HelpHint, stderr);
        return {Request::Wrong};
    }
    if (line.strict && line.rooms) {
        // A cell is read once: one that is not a number fails its room already.
        std::fputs("brisalven: --strict is for answers typed or piped, not --rooms\n", stderr);
        std::fputs(HelpHint, stderr);
        return {Request::Wrong};
    }
    if (line.rooms && line.outputGiven && line.output == OutputFormat::Transcript) {
        std::fputs("brisalven: --rooms writes csv, json or worksheet, not a transcript\n", stderr);
        std::fputs(HelpHint, stderr);
        return {Request::Wrong};
    }
    return line;
}

// The day the report is made: SOURCE_DATE_EPOCH's when it holds a time, so that a build
// that writes a report can be made again byte for byte; otherwise today's.
std::string reportDate() {
    if (const char* given = std::getenv("SOURCE_DATE_EPOCH"); given != nullptr && *given != 0) {
        char* end = nullptr;
        errno = 0;
        const long long seconds = std::strtoll(given, &end, 10);
        if (errno == 0 && *end == 0 && seconds >= 0) return isoDate(seconds);
    }
    return isoDate(static_cast<long long>(std::time(nullptr)));
}

// The batch of rooms, in the chosen format (CSV unless told).
int runRoomsCommand(const CommandLine& command) {
    // CSV unless told: a batch has no transcript.
    const OutputFormat format = command.outputGiven ? command.output : OutputFormat::Csv;
    const std::string date = reportDate();
    try {
        return runRooms(*command.rooms, format, stdout,
                        {command.encoding,
                         command.reading,
                         {BRISALVEN_VERSION, date, command.linkBase},
                         command.columns ? &*command.columns : nullptr});
    } catch (const OutputFailed& failure) {
        return writeErrorEnd(failure.errorNumber);
    } catch (const RoomsStopped& stopped) {
        // The signal's own end, so that the status tells it (128 plus its number).
        std::signal(stopped.signalNumber, SIG_DFL);
        std::raise(stopped.signalNumber);
        return 128 + stopped.signalNumber;
    }
}

// Two files of rooms compared, as a table unless told.
int runCompareCommand(const CommandLine& command) {
    CompareFormat format = CompareFormat::Table;
    if (command.outputGiven && command.output == OutputFormat::Csv) format = CompareFormat::Csv;
    if (command.outputGiven && command.output == OutputFormat::Json) format = CompareFormat::Json;
    try {
        return compareRooms((*command.compare)[0], (*command.compare)[1], format, stdout,
                            command.encoding);
    } catch (const OutputFailed& failure) {
        return writeErrorEnd(failure.errorNumber);
    }
}

// Where the transcript goes when another output takes its place: nowhere.
std::FILE* openDiscard() {
    cookie_io_functions_t discard{};
    discard.write = [](void*, const char*, std::size_t size) -> ssize_t {
        return static_cast<ssize_t>(size);
    };
    return ::fopencookie(nullptr, "w", discard);
}

std::string rendering(const Worksheet& worksheet, const CommandLine& command) {
    const OutputFormat format = command.output;
    switch (format) {
        case OutputFormat::Transcript:
            break;
        case OutputFormat::Worksheet:
            return worksheetText(worksheet);
        case OutputFormat::Json:
            return worksheetJson(worksheet);
        case OutputFormat::Csv:
            return worksheetCsv(worksheet);
        case OutputFormat::Html: {
            const std::string date = reportDate();
            const ReportRoom room{{}, {}, &worksheet, endKindName(worksheet.end.kind), {}};
            return reportHtml({BRISALVEN_VERSION, date, command.linkBase}, {&room, 1},
                              std::nullopt);
        }
    }
    return {};
}

// A standard descriptor that the caller closed (`>&-`) is held by /dev/null opened the other way,
// so that no file the run opens (the terminal it draws on, a pipe) takes its number and gets
// what was meant for it: its reads or writes still fail, as on a closed one (EBADF).
void holdClosedStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number: fd itself, as the ones below it are open.
        ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    }
}

// Past stdio, which takes a standard output left non-blocking by another process for a write
// error: it is waited for.
int writeOutput(std::string_view text) {
    try {
        writeToStream(stdout, text.data(), text.size());
    } catch (const OutputFailed& failure) {
        return writeErrorEnd(failure.errorNumber);
    }
    return 0;
}

// The refused lines told and not yet written: a write a line would cost a bulk pipe more
// than the rest of its work. They go out when the transcript does, or when this many wait.
std::string toldLines;
constexpr std::size_t ToldLinesHeld = std::size_t{1} << 14;

void writeToldLines() {
    std::fwrite(toldLines.data(), 1, toldLines.size(), stderr);
    toldLines.clear();
}

// The host a run is shown on, and the one that keeps its transcript for the output when the
// screen is shown elsewhere.
struct RunHost {
    // Where the plain text screen is written when standard output is not the terminal; it
    // outlives the host that writes on it.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> terminalLines{nullptr, &std::fclose};
    std::unique_ptr<Host> host;
    TranscriptKeeper* keeper = nullptr;  // within `host`
    int openError = 0;                   // the stream that discards could not be made
};

// One of four: the screen drawn on the terminal of standard input and output; drawn on the
// controlling terminal, standard output getting the transcript at the end; lines written on a
// terminal that cannot be drawn on, the same; lines from a pipe, the transcript on standard
// output unless another output takes its place.
RunHost chooseHost(OutputFormat output, PendingBreak& pendingBreak) {
    RunHost chosen;
    std::unique_ptr<Host>& host = chosen.host;
    host = makeTerminalHost(pendingBreak);
    if (host && !standardOutputIsKeysTerminal()) {
        auto kept = std::make_unique<TranscriptKeeper>(std::move(host));
        chosen.keeper = kept.get();
        host = std::move(kept);
    }
    if (!host && ::isatty(STDIN_FILENO) && !::isatty(STDOUT_FILENO)) {
        // Typed at a terminal that cannot be drawn on: the lines are written on it all the
        // same, as the screen would be.
        chosen.terminalLines.reset(openKeysControllingTerminal());
        if (chosen.terminalLines) {
            auto kept = std::make_unique<TranscriptKeeper>(
                std::make_unique<TextHost>(STDIN_FILENO, chosen.terminalLines.get()));
            chosen.keeper = kept.get();
            host = std::move(kept);
            takeOverBreakSignal(pendingBreak);
        }
    }
    if (!host) {
        // Lines on a terminal are the screen itself, and stay; into a pipe or a file the
        // transcript gives way to the chosen output.
        const bool screenShown = ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
        std::FILE* transcript = stdout;
        if (output != OutputFormat::Transcript && !screenShown) {
            transcript = openDiscard();
            if (transcript == nullptr) {
                chosen.openError = errno;
                return chosen;
            }
        }
        auto lines = std::make_unique<TextHost>(STDIN_FILENO, transcript);
        lines->onFlush = writeToldLines;
        host = std::move(lines);
        takeOverBreakSignal(pendingBreak);
    }
    return chosen;
}

// `brisalven: input line 1: "3 ft" is not one number; ` and `tail`, on standard error: the line
// in UTF-8, as it showed on the screen. A screen's glyph is never a control code (the glyphs of
// code page 437 are all printable), so nothing in it can act on a terminal.
void tellRefused(const RefusedLine& refused, std::string_view tail) {
    // Kept from line to line: a bulk pipe tells every line it is given.
    static RefusedLine shown;
    shown.line = refused.line;
    shown.why = refused.why;
    shown.typed.clear();
    appendCp437Utf8(shown.typed, refused.typed);
    toldLines += "brisalven: ";
    appendRefusedLineText(toldLines, shown);
    toldLines += "; ";
    toldLines += tail;
    toldLines += '\n';
    if (toldLines.size() >= ToldLinesHeld) writeToldLines();
}

}  // namespace

int main(int argc, char** argv) {
    holdClosedStandardDescriptors();
    const CommandLine command = readCommandLine(argc, argv);
    switch (command.request) {
        case Request::Help:
            return writeOutput(UsageText);
        case Request::Version:
            return writeOutput("brisalven " BRISALVEN_VERSION "\n");
        case Request::Wrong:
            return UsageErrorStatus;
        case Request::Run:
            break;
    }
    if (command.compare) return runCompareCommand(command);
    if (command.rooms) return runRoomsCommand(command);

    PendingBreak pendingBreak;
    const RunHost chosen = chooseHost(command.output, pendingBreak);
    if (chosen.openError != 0) return writeErrorEnd(chosen.openError);
    TranscriptKeeper* const keeper = chosen.keeper;
    ScreenConsole console(*chosen.host, pendingBreak);
    EntryWatch watch;
    watch.strict = command.strict;
    // A pipe's answers stand where the script put them only while none is refused; at a
    // terminal the person sees "?Redo from start" and answers again.
    if (!::isatty(STDIN_FILENO)) {
        watch.tell = [](const RefusedLine& refused) {
            tellRefused(refused, "the question is asked again");
        };
    }
    Worksheet worksheet;
    try {
        worksheet = runWithWorksheet(console, &watch);
    } catch (const OutputFailed& failure) {
        writeToldLines();
        return writeErrorEnd(failure.errorNumber);
    }
    // Told once the run has ended, when no screen is drawn over it any more.
    if (worksheet.end.kind == EndKind::Refused)
        tellRefused(worksheet.refused.back(), "--strict ends the run");
    writeToldLines();
    std::string output = rendering(worksheet, command);
    if (keeper != nullptr && command.output == OutputFormat::Transcript) {
        try {
            output = keeper->transcript();
        } catch (const OutputFailed& failure) {
            return writeErrorEnd(failure.errorNumber);
        }
    }
    if (const int failed = writeOutput(output); failed != 0) return failed;
    return worksheet.end.status;
}

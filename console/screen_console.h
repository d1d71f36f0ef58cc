#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/host.h"
#include "console/line_editor.h"
#include "console/numeric_entry.h"
#include "console/screen.h"
#include "console/tone_player.h"
#include "number/single.h"
#include "runtime/run_end.h"
#include "runtime/run_time_error.h"

namespace brisalven {

struct ConsoleOptions {
    int startWidth = 80;  // the display's width at the start; a normal end restores it
    // When given, gets every line the entries took, the ones asked again included, in order:
    // with the line at a break, what a replay of the run types.
    std::vector<std::string>* enteredLines = nullptr;
};

// The one Console of a run: the screen, the line editor and the tones, on a host. Each of the
// three ends of a run does the closing steps, hands the last screen to host.endRun and throws
// RunEnded with the end status.
class ScreenConsole {
  public:
    ScreenConsole(Host& host, PendingBreak& pendingBreak, ConsoleOptions options = {});
    ScreenConsole(const ScreenConsole&) = delete;
    ScreenConsole& operator=(const ScreenConsole&) = delete;

    void clearScreen();
    void setColor(ColorArgument foreground, ColorArgument background, ColorArgument border);
    void locate(std::int16_t row, std::int16_t column);
    void setKeyLine(KeyLine state);
    void setWidth(std::int16_t columns);
    void printText(std::string_view text, PrintEnd end);
    void printNumber(Single value, PrintEnd end);
    void printTab(std::int16_t column);
    Single readNumber(std::string_view prompt, EntryFlags flags, EntryId entry = {});
    // One try of readNumber, its verdict handed back: for a console that cannot ask again.
    EntryReading readEntry(std::string_view prompt, EntryFlags flags);

    // The normal end: status 0.
    [[noreturn]] void endProgram();
    // A fatal error: its message on a row of its own, status 3.
    [[noreturn]] void endWithError(const RunTimeError& error);
    // A break taken at an entry: "*Break*", status 3.
    [[noreturn]] void endWithBreak();
    // A refused line where the run was told to stop at one: the screen as it is, status 5.
    [[noreturn]] void endRefused();

    const Screen& screen() const { return screen_; }
    // The line of the entry readNumber accepted last, as it was when Enter was pressed; after a
    // break, the line as it was at the break.
    std::string_view lastEntry() const {
        return {editor_.line.data(), static_cast<std::size_t>(editor_.state.length)};
    }
    bool insertMode() const { return editor_.insertMode; }

  private:
    [[noreturn]] void close(int status);

    Host& host_;
    Screen screen_;
    LineEditor editor_;
    TonePlayer tones_;
    EntryDevices devices_;
    int startWidth_;
};

static_assert(Console<ScreenConsole>);

}  // namespace brisalven

/*
 * Puts the console operations of a run on one screen, forwarding each to the free function that
 * does the work. Entries also go through the line editor, and a break taken there surfaces as
 * BreakTaken, which is turned into the end of the run. The ends write their own message, if they
 * have one, and then share close, which leaves by throwing RunEnded.
 */
#include "console/screen_console.h"

#include "console/numeric_entry.h"
#include "console/printing.h"

namespace brisalven {

ScreenConsole::ScreenConsole(Host& host, PendingBreak& pendingBreak, ConsoleOptions options)
    : host_(host),
      tones_{host, pendingBreak, {}},
      devices_{screen_, host, pendingBreak, tones_, {}, options.enteredLines},
      startWidth_(options.startWidth) {
    screen_.width = options.startWidth;
    // The callback holds this object's address, so it relies on the console not being copied.
    screen_.bell = [this] {
        playTone(tones_, BellTone);
        host_.present(screen_);
    };
}

void ScreenConsole::clearScreen() {
    // Unqualified, the name would find this member and not the free function.
    brisalven::clearScreen(screen_);
}

void ScreenConsole::setColor(ColorArgument foreground, ColorArgument background,
                             ColorArgument border) {
    brisalven::setColor(screen_, foreground, background, border);
}

void ScreenConsole::locate(std::int16_t row, std::int16_t column) {
    brisalven::locate(screen_, row, column);
}

void ScreenConsole::setKeyLine(KeyLine state) {
    brisalven::setKeyLine(screen_, state);
}

void ScreenConsole::setWidth(std::int16_t columns) {
    brisalven::setWidth(screen_, columns);
}

void ScreenConsole::printText(std::string_view text, PrintEnd end) {
    brisalven::printText(screen_, text, end);
}

void ScreenConsole::printNumber(Single value, PrintEnd end) {
    brisalven::printNumber(screen_, value, end);
}

void ScreenConsole::printTab(std::int16_t column) {
    brisalven::printTab(screen_, column);
}

Single ScreenConsole::readNumber(std::string_view prompt, EntryFlags flags, EntryId) {
    try {
        return brisalven::readNumber(editor_, devices_, prompt, flags);
    } catch (const BreakTaken&) {
        // Never returns, so no value is needed after the catch.
        endWithBreak();
    }
}

EntryReading ScreenConsole::readEntry(std::string_view prompt, EntryFlags flags) {
    try {
        return brisalven::readEntry(editor_, devices_, prompt, flags);
    } catch (const BreakTaken&) {
        endWithBreak();
    }
}

void ScreenConsole::endProgram() {
    close(NormalEndStatus);
}

void ScreenConsole::endWithError(const RunTimeError& error) {
    newLine(screen_);
    writeText(screen_, fatalErrorText(error));
    // With the new line in close, this leaves an empty row below the message; endWithBreak leaves
    // none.
    newLine(screen_);
    close(ErrorEndStatus);
}

void ScreenConsole::endWithBreak() {
    newLine(screen_);
    writeText(screen_, BreakText);
    close(ErrorEndStatus);
}

void ScreenConsole::endRefused() {
    close(RefusedEndStatus);
}

void ScreenConsole::close(int status) {
    newLine(screen_);
    brisalven::setKeyLine(screen_, KeyLine::Off);
    // Started at 80 columns and now at 40, a normal end goes back to 80, while other ends stay at
    // 40.
    if (status == NormalEndStatus && screen_.width != startWidth_) {
        brisalven::setWidth(screen_, static_cast<std::int16_t>(startWidth_));
    }
    silenceTones(tones_);
    screen_.cursorVisible = true;
    screen_.insertCursor = false;
    if (status != NormalEndStatus) host_.dropTypeahead();
    host_.endRun(screen_);
    // Thrown last, once the host has the final screen.
    throw RunEnded{status};
}

}  // namespace brisalven

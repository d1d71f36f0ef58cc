#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "console/console.h"
#include "estimator/questionnaire.h"
#include "estimator/worksheet_record.h"
#include "runtime/run_end.h"
#include "runtime/run_time_error.h"

namespace brisalven {

// A Console that passes every call on to another and notes what the worksheet needs: each
// accepted answer, filed by the entry that asked it (the console must tell its last accepted
// line, lastEntry()), and the end.
template <Console C>
requires requires(C& console, const RunTimeError& error) {
    { console.lastEntry() } -> std::convertible_to<std::string_view>;
    console.endWithError(error);
}
class RecordingConsole {
  public:
    RecordingConsole(C& console, RunRecord& record) : console_(console), record_(record) {}

    void clearScreen() { console_.clearScreen(); }
    void setColor(ColorArgument f, ColorArgument b, ColorArgument border) {
        console_.setColor(f, b, border);
    }
    void locate(std::int16_t row, std::int16_t column) { console_.locate(row, column); }
    void setKeyLine(KeyLine state) { console_.setKeyLine(state); }
    void setWidth(std::int16_t columns) { console_.setWidth(columns); }
    void printText(std::string_view text, PrintEnd end) { console_.printText(text, end); }
    void printNumber(Single value, PrintEnd end) { console_.printNumber(value, end); }
    void printTab(std::int16_t column) { console_.printTab(column); }
    Single readNumber(std::string_view prompt, EntryFlags flags, EntryId entry) {
        Single value;
        try {
            value = console_.readNumber(prompt, flags, entry);
        } catch (const RunEnded&) {
            // The only end an entry makes is a break.
            record_.end = {EndKind::Break, ErrorEndStatus, BreakText, 0};
            throw;
        }
        record_.answers.push_back({entry, entryKey(entry), prompt,
                                   std::string(std::string_view(console_.lastEntry())), value});
        return value;
    }
    [[noreturn]] void endProgram() {
        record_.end = {};
        console_.endProgram();
        throw RunEnded{NormalEndStatus};  // not reached: endProgram throws
    }
    [[noreturn]] void endWithError(const RunTimeError& error) {
        record_.end = {EndKind::Error, ErrorEndStatus, fatalErrorText(error), error.place.segment};
        console_.endWithError(error);
        throw RunEnded{ErrorEndStatus};  // not reached
    }

  private:
    C& console_;
    RunRecord& record_;
};

// A whole run on `console`, as runEstimate makes it, and its worksheet.
template <typename C>
Worksheet runWithWorksheet(C& console) {
    RunRecord record;
    RecordingConsole<C> recording(console, record);
    record.end.status = runEstimate(recording, record.estimate);
    return makeWorksheet(std::move(record));
}

}  // namespace brisalven

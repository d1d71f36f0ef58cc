#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "console/console.h"
#include "console/numeric_entry.h"
#include "estimator/questionnaire.h"
#include "estimator/worksheet_record.h"
#include "runtime/run_end.h"
#include "runtime/run_time_error.h"

namespace brisalven {

// What a run does with a line its entry refuses, besides keeping it: `tell` (when given) hears
// of it; `strict` ends the run at the first, with RefusedEndStatus.
struct EntryWatch {
    std::function<void(const RefusedLine&)> tell;
    bool strict = false;
};

// A Console that passes every call on to another and notes what the worksheet needs: each
// accepted answer, filed by the entry that asked it (the console must tell its last accepted
// line, lastEntry()), each line refused on the way where the console hands tries back
// (readEntry), and the end.
template <Console C>
requires requires(C& console, const RunTimeError& error) {
    { console.lastEntry() } -> std::convertible_to<std::string_view>;
    console.endWithError(error);
}
class RecordingConsole {
  public:
    RecordingConsole(C& console, RunRecord& record, const EntryWatch* watch = nullptr)
        : console_(console), record_(record), watch_(watch) {}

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
        const Single value = read(prompt, flags, entry);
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
    // The tries of one entry, each refused line kept, until one is accepted.
    Single read(std::string_view prompt, EntryFlags flags, EntryId entry) {
        if constexpr (requires { console_.readEntry(prompt, flags); }) {
            while (true) {
                const EntryReading reading = console_.readEntry(prompt, flags);
                if (reading.verdict == EntryVerdict::Number) return reading.value;
                refuse(prompt, entry, reading.verdict);
            }
        } else {
            return console_.readNumber(prompt, flags, entry);
        }
    }

    void refuse(std::string_view prompt, EntryId entry, EntryVerdict verdict) {
        const RefusedLine& refused = record_.refused.emplace_back(RefusedLine{
            entry, entryKey(entry), prompt, std::string(std::string_view(console_.lastEntry())),
            verdict == EntryVerdict::Overflow ? Refusal::Overflow : Refusal::NotOneNumber,
            record_.answers.size() + record_.refused.size() + 1, record_.answers.size()});
        if (watch_ == nullptr) return;
        if (!watch_->strict) {
            if (watch_->tell) watch_->tell(refused);
            return;
        }
        record_.end = {EndKind::Refused, RefusedEndStatus, refusedLineText(refused), 0};
        if constexpr (requires { console_.endRefused(); }) console_.endRefused();
        throw RunEnded{RefusedEndStatus};
    }

    C& console_;
    RunRecord& record_;
    const EntryWatch* watch_;
};

// A whole run on `console`, as runEstimate makes it, and its record; `watch` sees the lines
// refused.
template <typename C>
RunRecord runWithRecord(C& console, const EntryWatch* watch = nullptr) {
    RunRecord record;
    // The run's own ends (the program's, an error's, a refused line's) note themselves; the only
    // other end is a break, taken in an entry.
    record.end = {EndKind::Break, ErrorEndStatus, BreakText, 0};
    RecordingConsole<C> recording(console, record, watch);
    record.end.status = runEstimate(recording, record.estimate);
    return record;
}

// The same run and its worksheet.
template <typename C>
Worksheet runWithWorksheet(C& console, const EntryWatch* watch = nullptr) {
    return makeWorksheet(runWithRecord(console, watch));
}

}  // namespace brisalven

/*
 * Numeric entry turns a typed line into one number, asking until it gets one. The retry loop runs
 * single tries; each writes the prompt, edits a line, then has it judged without touching the
 * screen. A verdict other than Number puts messages on the screen and sends control round again,
 * while a break leaves the loop as an exception.
 */
#include "console/numeric_entry.h"

#include <algorithm>
#include <optional>

#include "number/parse_number.h"
#include "runtime/run_time_error.h"

namespace brisalven {

namespace {

void writeLine(Screen& screen, std::string_view text) {
    writeText(screen, text);
    newLine(screen);
}

bool isOverflow(const RunTimeError& error) {
    return error.code == static_cast<std::uint8_t>(ErrorCode::Overflow);
}

}  // namespace

// Runs of glyphs put at once, each up to where the cursor wraps.
void writeText(Screen& screen, std::string_view text) {
    const auto* const codes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t at = 0;
    while (at < text.size()) {
        if (isControlChar(codes[at])) {
            putControlChar(screen, codes[at++]);
            continue;
        }
        const std::size_t room = std::min(text.size() - at, roomBeforeWrap(screen));
        // The first code is known to be printable, so the run starts at 1 and the outer loop moves
        // on each time.
        std::size_t run = 1;
        while (run < room && !isControlChar(codes[at + run])) ++run;
        putGlyphs(screen, codes + at, run);
        at += run;
    }
}

EntryReading readEntryLine(std::string_view line) {
    std::optional<ParsedNumber> parsed;
    try {
        parsed = parseNumberInRange(line);
    } catch (const RunTimeError& error) {
        // The scaling's own overflow, at the edge of the range: rare enough to be raised.
        if (!isOverflow(error)) throw;
    }
    // No value means overflow, whether the parser returned none or raised the error swallowed
    // above.
    if (!parsed) return {EntryVerdict::Overflow, {}};
    const std::size_t rest = skipBlanks(line, parsed->next);
    // If the parse of "12,7" stops at the comma, rest is 2 and the line is refused. Nothing here
    // demands a digit.
    if (rest >= line.size() || line[rest] == 0) return {EntryVerdict::Number, parsed->value};
    return {EntryVerdict::NotOneNumber, {}};
}

EntryReading readEntry(LineEditor& editor, EntryDevices& devices, std::string_view prompt,
                       EntryFlags flags) {
    Screen& screen = devices.screen;
    writeText(screen, prompt);
    if ((flags & NoQuestionMark) == 0) writeText(screen, QuestionMarkText);
    const std::string_view line = editLine(editor, devices);
    // Copied before the verdict, so refused lines are recorded too; the view points into the
    // editor's buffer, which the next entry overwrites.
    if (devices.enteredLines != nullptr) devices.enteredLines->emplace_back(line);
    // With NoLineEnd, a refusal's message starts right at the cursor.
    if ((flags & NoLineEnd) == 0) newLine(screen);

    const EntryReading reading = readEntryLine(line);
    if (reading.verdict == EntryVerdict::Overflow)
        writeLine(screen, errorMessage(static_cast<std::uint8_t>(ErrorCode::Overflow)));
    // Overflow comes through here as well and so gets both lines.
    if (reading.verdict != EntryVerdict::Number) writeLine(screen, RedoText);
    return reading;
}

Single readNumber(LineEditor& editor, EntryDevices& devices, std::string_view prompt,
                  EntryFlags flags) {
    while (true) {
        const EntryReading reading = readEntry(editor, devices, prompt, flags);
        if (reading.verdict == EntryVerdict::Number) return reading.value;
    }
}

}  // namespace brisalven

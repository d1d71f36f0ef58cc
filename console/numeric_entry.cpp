#include "console/numeric_entry.h"

#include "console/parse_number.h"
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

void writeText(Screen& screen, std::string_view text) {
    for (const char c : text) putChar(screen, static_cast<std::uint8_t>(c));
}

Single readNumber(LineEditor& editor, EntryDevices& devices, std::string_view prompt,
                  EntryFlags flags) {
    Screen& screen = devices.screen;
    while (true) {
        writeText(screen, prompt);
        if ((flags & NoQuestionMark) == 0) writeText(screen, QuestionMarkText);
        const std::string_view line = editLine(editor, devices);
        if ((flags & NoLineEnd) == 0) newLine(screen);

        ParsedNumber parsed;
        try {
            parsed = parseNumber(line);
        } catch (const RunTimeError& error) {
            if (!isOverflow(error)) throw;
            writeLine(screen, errorMessage(error.code));
            writeLine(screen, RedoText);
            continue;
        }
        const std::size_t rest = skipBlanks(line, parsed.next);
        if (rest >= line.size() || line[rest] == 0) return parsed.value;
        writeLine(screen, RedoText);
    }
}

}  // namespace brisalven

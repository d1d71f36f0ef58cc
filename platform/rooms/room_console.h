#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "console/numeric_entry.h"
#include "estimator/worksheet.h"

namespace brisalven {

// Every entry a room's questionnaire may ask, in the order asked: each question and, after an
// area or a length, its menu's choice.
struct RoomEntry {
    std::string_view column;   // the worksheet's key: the answer's, or the menu's choice key
    std::string_view prompt;   // as the questionnaire passes it to readNumber
    std::size_t question = 0;  // in Questions
    bool menu = false;
};

inline constexpr std::size_t RoomEntryCount = [] {
    std::size_t count = 0;
    for (const Question& question : Questions) count += question.choiceKey.empty() ? 1 : 2;
    return count;
}();

inline constexpr std::array<RoomEntry, RoomEntryCount> RoomEntries = [] {
    std::array<RoomEntry, RoomEntryCount> entries{};
    std::size_t at = 0;
    for (std::size_t q = 0; q < QuestionCount; ++q) {
        entries[at++] = {Questions[q].key, Questions[q].prompt, q, false};
        if (!Questions[q].choiceKey.empty()) entries[at++] = {Questions[q].choiceKey, "", q, true};
    }
    return entries;
}();

// The entry that a readNumber with `prompt` asks, when the entries before `from` are behind:
// the first from there with that prompt. An empty prompt is the first question before any
// other, and a menu's choice after its area or length.
std::size_t entryAsked(std::string_view prompt, std::size_t from);

// A cell that the number entry would not take: at a prompt it says "?Redo from start" (after
// "Overflow" for a number too large) and asks again, which a file cannot answer.
struct CellRejected {
    std::size_t entry = 0;
    EntryVerdict verdict = EntryVerdict::NotOneNumber;
};

// Whether the line editor types `text` as it stands, so that the line Enter accepts is the
// text itself: printable ASCII within the entry's length.
bool typesAsItStands(std::string_view text);

// The cells of a room, by entry; an empty text where the file has no column for it.
using RoomCells = std::array<std::string_view, RoomEntryCount>;

// The Console of a room in a batch: shows nothing, and answers each entry from the row's cell
// of that entry, read by the same rule as a typed line; an empty cell is Enter alone. Every
// cell must type as it stands (typesAsItStands). Notes the answers for the worksheet as a
// RecordingConsole would.
class RoomConsole {
  public:
    RoomConsole(const RoomCells& cells, RunRecord& record) : cells_(cells), record_(record) {}

    void clearScreen() {}
    void setColor(ColorArgument, ColorArgument, ColorArgument) {}
    void locate(std::int16_t, std::int16_t) {}
    void setKeyLine(KeyLine) {}
    void setWidth(std::int16_t) {}
    void printText(std::string_view, PrintEnd) {}
    void printNumber(Single, PrintEnd) {}
    void printTab(std::int16_t) {}
    Single readNumber(std::string_view prompt, EntryFlags flags);
    // Returns after the last step: the batch goes on with the next room.
    void endProgram() {}

  private:
    const RoomCells& cells_;
    RunRecord& record_;
    std::size_t next_ = 0;
};

static_assert(Console<RoomConsole>);

}  // namespace brisalven

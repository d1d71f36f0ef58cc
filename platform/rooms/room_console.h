#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/numeric_entry.h"
#include "estimator/load_estimate.h"

namespace brisalven {

// Every entry a room's questionnaire may ask, in the order asked: the 22 questions and, after
// each area or length, its menu.
inline constexpr std::size_t RoomAnswerCount = 32;

// The column name of each entry: the worksheet's keys, one menu column per orientation and
// wall kind.
extern const std::array<std::string_view, RoomAnswerCount> RoomAnswerColumns;

// Whether entry `index` is a menu's choice, and for a menu the entry of its area or length.
bool isMenuAnswer(std::size_t index);

// The prompt of each entry, as the questionnaire passes it to readNumber: taken from a run of
// the questionnaire itself that answers 1 throughout, which asks every menu.
const std::array<std::string_view, RoomAnswerCount>& roomAnswerPrompts();

// A cell that the number entry would not take: at a prompt it says "?Redo from start" (after
// "Overflow" for a number too large) and asks again, which a file cannot answer.
struct CellRejected {
    std::size_t answer = 0;  // the entry
    EntryVerdict verdict = EntryVerdict::NotOneNumber;
};

// What a room's run took: the text and value of each entry asked, in the order asked.
struct RoomAnswers {
    std::array<bool, RoomAnswerCount> asked{};
    std::array<Single, RoomAnswerCount> values{};
    std::array<std::string_view, RoomAnswerCount> texts{};
    std::array<std::uint8_t, RoomAnswerCount> order{};  // the entries asked, first to last
    std::size_t count = 0;
};

// Whether the number entry takes `text`, typed at a prompt, as the line it is: printable ASCII
// within the entry's length, which the line editor types as it stands.
bool typesAsItStands(std::string_view text);

// The Console of a room in a batch: shows nothing, and answers each entry from the row's cell
// of that entry (an empty text where the file has no column for it, which is Enter alone),
// typed into the same number entry as a typed answer. Which entry is asked is told by its
// prompt: an empty prompt is the first question before any other, and a menu after its area.
// Each cell must type as it stands (typesAsItStands); the others take a run on the screen.
class RoomConsole {
  public:
    RoomConsole(const std::array<std::string_view, RoomAnswerCount>& cells, RoomAnswers& answers)
        : cells_(cells), answers_(answers) {}

    void clearScreen() {}
    void setColor(ColorArgument, ColorArgument, ColorArgument) {}
    void locate(std::int16_t, std::int16_t) {}
    void setKeyLine(KeyLine) {}
    void setWidth(std::int16_t) {}
    void printText(std::string_view, PrintEnd) {}
    void printNumber(Single, PrintEnd) {}
    void printTab(std::int16_t) {}
    Single readNumber(std::string_view prompt, EntryFlags flags);
    // The run returns after its last step: the batch goes on with the next room.
    void endProgram() {}

  private:
    const std::array<std::string_view, RoomAnswerCount>& cells_;
    RoomAnswers& answers_;
    std::size_t next_ = 0;
};

static_assert(Console<RoomConsole>);

// The entry that a readNumber with `prompt` asks, the first entry from `from` on with that
// prompt.
std::size_t answerAsked(std::string_view prompt, std::size_t from);

// Records an entry taken.
void noteAnswer(RoomAnswers& answers, std::size_t index, std::string_view text, Single value);

}  // namespace brisalven

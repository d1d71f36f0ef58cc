#include "platform/rooms/room_console.h"

#include <stdexcept>

#include "estimator/questionnaire.h"
#include "console/line_editor.h"

namespace brisalven {

const std::array<std::string_view, RoomAnswerCount> RoomAnswerColumns{
    "doorWidth",
    "sunArea.NE",
    "shadingChoice.NE",
    "sunArea.E",
    "shadingChoice.E",
    "sunArea.SE",
    "shadingChoice.SE",
    "sunArea.S",
    "shadingChoice.S",
    "sunArea.SW",
    "shadingChoice.SW",
    "sunArea.W",
    "shadingChoice.W",
    "sunArea.NW",
    "shadingChoice.NW",
    "sunArea.N",
    "singleGlassArea",
    "doubleGlassArea",
    "wallLength.NorthOutside",
    "constructionChoice.NorthOutside",
    "wallLength.OtherOutside",
    "constructionChoice.OtherOutside",
    "wallLength.Inside",
    "constructionChoice.Inside",
    "ceilingArea.UninsulatedNoSpace",
    "ceilingArea.InsulatedNoSpace",
    "ceilingArea.UninsulatedAttic",
    "ceilingArea.InsulatedAttic",
    "ceilingArea.OccupiedAbove",
    "floorArea",
    "persons",
    "watts",
};

bool isMenuAnswer(std::size_t index) {
    const std::string_view column = RoomAnswerColumns[index];
    return column.starts_with("shadingChoice.") || column.starts_with("constructionChoice.");
}

namespace {

// Answers 1 to every entry, so that every menu is asked, and keeps the prompts.
class PromptRecorder {
  public:
    void clearScreen() {}
    void setColor(ColorArgument, ColorArgument, ColorArgument) {}
    void locate(std::int16_t, std::int16_t) {}
    void setKeyLine(KeyLine) {}
    void setWidth(std::int16_t) {}
    void printText(std::string_view, PrintEnd) {}
    void printNumber(Single, PrintEnd) {}
    void printTab(std::int16_t) {}
    Single readNumber(std::string_view prompt, EntryFlags) {
        if (count < prompts.size()) prompts[count] = prompt;
        ++count;
        return Single::fromInteger(1);
    }
    void endProgram() {}

    std::array<std::string_view, RoomAnswerCount> prompts{};
    std::size_t count = 0;
};

std::array<std::string_view, RoomAnswerCount> recordPrompts() {
    PromptRecorder recorder;
    LoadEstimate estimate;
    runQuestionnaire(recorder, estimate);
    if (recorder.count != RoomAnswerCount)
        throw std::logic_error("the questionnaire asks another number of entries");
    return recorder.prompts;
}

}  // namespace

const std::array<std::string_view, RoomAnswerCount>& roomAnswerPrompts() {
    static const std::array<std::string_view, RoomAnswerCount> prompts = recordPrompts();
    return prompts;
}

std::size_t answerAsked(std::string_view prompt, std::size_t from) {
    const auto& prompts = roomAnswerPrompts();
    for (std::size_t index = from; index < RoomAnswerCount; ++index)
        if (prompts[index] == prompt) return index;
    throw std::logic_error("an entry that the questionnaire does not ask");
}

bool typesAsItStands(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(MaxEntryLength)) return false;
    for (const char c : text)
        if (c < ' ' || c > '~') return false;
    return true;
}

void noteAnswer(RoomAnswers& answers, std::size_t index, std::string_view text, Single value) {
    answers.asked[index] = true;
    answers.values[index] = value;
    answers.texts[index] = text;
    answers.order[answers.count++] = static_cast<std::uint8_t>(index);
}

Single RoomConsole::readNumber(std::string_view prompt, EntryFlags) {
    const std::size_t index = answerAsked(prompt, next_);
    next_ = index + 1;
    const std::string_view text = cells_[index];
    const EntryReading reading = readEntryLine(text);
    if (reading.verdict != EntryVerdict::Number) throw CellRejected{index, reading.verdict};
    noteAnswer(answers_, index, text, reading.value);
    return reading.value;
}

}  // namespace brisalven

#pragma once

// The one table of the questionnaire's questions: the dialogue asks them from it, and every
// recorder of answers, the rooms and the worksheet know each entry by it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "estimator/load_estimate.h"

namespace brisalven {

// A question in the order asked: the key of the answer's field, the prompt readNumber shows
// ("" for the door's, whose text is printed before it), the item in words, the key of its
// menu's choice ("" for none), and the dialogue step that asks it.
struct Question {
    std::string_view key;
    std::string_view prompt;
    std::string_view words;
    std::string_view choiceKey;
    std::uint16_t step;
};

inline constexpr std::size_t QuestionCount = 22;

inline constexpr std::array<Question, QuestionCount> Questions{{
    {"doorWidth", "", "Door and arch width, feet", "", 17},
    {"sunArea.NE", "SUN THRU WINDOW FACING N.E.", "Window facing N.E.", "shadingChoice.NE", 21},
    {"sunArea.E", "SUN THRU WINDOW FACING E.", "Window facing E.", "shadingChoice.E", 23},
    {"sunArea.SE", "SUN THRU WINDOW FACING S.E.", "Window facing S.E.", "shadingChoice.SE", 25},
    {"sunArea.S", "SUN THRU WINDOW FACING S.", "Window facing S.", "shadingChoice.S", 27},
    {"sunArea.SW", "SUN THRU WINDOW FACING S.W.", "Window facing S.W.", "shadingChoice.SW", 29},
    {"sunArea.W", "SUN THRU WINDOW FACING W.", "Window facing W.", "shadingChoice.W", 31},
    {"sunArea.NW", "SUN THRU WINDOW FACING N.W.", "Window facing N.W.", "shadingChoice.NW", 33},
    {"sunArea.N", "SUN THRU WINDOW FACING N.", "Window facing N. (no factor)", "", 35},
    {"singleGlassArea", "TOTAL SQUARE FEET OF SINGLE GLASS", "Single glass", "", 39},
    {"doubleGlassArea", "TOTAL SQUARE FEET OF DOUBLE GLASS OR BLOCK", "Double glass or block", "",
     40},
    {"wallLength.NorthOutside", "OUTSIDE WALLS NORTH EXPOSURE", "Outside, north exposure",
     "constructionChoice.NorthOutside", 44},
    {"wallLength.OtherOutside", "OTHER THAN NORTH EXPOSURE", "Outside, other exposure",
     "constructionChoice.OtherOutside", 46},
    {"wallLength.Inside", "INSIDE WALLS BETWEEN CONDITION & UNCONDITION SPACES",
     "Inside, to uncooled space", "constructionChoice.Inside", 48},
    {"ceilingArea.UninsulatedNoSpace", "UNINSULATED WITH NO SPACE ABOVE",
     "Uninsulated, no space above", "", 51},
    {"ceilingArea.InsulatedNoSpace", "INSULATED 1 INCH OR MORE, NO SPACE ABOVE",
     "Insulated, no space above", "", 53},
    {"ceilingArea.UninsulatedAttic", "UNINSULATED WITH ATTIC SPACE ABOVE",
     "Uninsulated, attic above", "", 55},
    {"ceilingArea.InsulatedAttic", "INSULATED WITH ATTIC SPACE ABOVE", "Insulated, attic above", "",
     57},
    {"ceilingArea.OccupiedAbove", "OCCUPIED SPACE ABOVE", "Occupied space above", "", 59},
    {"floorArea", "FLOOR AREA", "Floor area", "", 63},
    {"persons", "NUMBER OF PERSONS IN ROOM", "Persons in the room", "", 67},
    {"watts", "TOTAL WATTS", "Watts of electrical equipment", "", 71},
}};

// Where the groups of the table start: the model's keyed fields follow their enumerations.
inline constexpr std::size_t DoorQuestion = 0;
inline constexpr std::size_t FirstSunQuestion = 1;
inline constexpr std::size_t NorthSunQuestion = FirstSunQuestion + ShadedOrientationCount;
inline constexpr std::size_t SingleGlassQuestion = NorthSunQuestion + 1;
inline constexpr std::size_t DoubleGlassQuestion = SingleGlassQuestion + 1;
inline constexpr std::size_t FirstWallQuestion = DoubleGlassQuestion + 1;
inline constexpr std::size_t FirstCeilingQuestion = FirstWallQuestion + WallExposureCount;
inline constexpr std::size_t FloorQuestion = FirstCeilingQuestion + CeilingKindCount;
inline constexpr std::size_t PersonsQuestion = FloorQuestion + 1;
inline constexpr std::size_t WattsQuestion = PersonsQuestion + 1;
static_assert(WattsQuestion + 1 == QuestionCount);
static_assert(Questions[NorthSunQuestion].key == "sunArea.N" &&
              Questions[FirstWallQuestion].key == "wallLength.NorthOutside" &&
              Questions[FirstCeilingQuestion].key == "ceilingArea.UninsulatedNoSpace" &&
              Questions[WattsQuestion].key == "watts");

// The steps whose computations follow an answer: each is the step of the question it follows.
inline constexpr std::uint16_t DoorStep = Questions[DoorQuestion].step;
inline constexpr std::uint16_t SunTotalStep = Questions[NorthSunQuestion].step;
inline constexpr std::uint16_t ConductionStep = Questions[DoubleGlassQuestion].step;
inline constexpr std::uint16_t WallTotalStep = Questions[FirstCeilingQuestion - 1].step;
inline constexpr std::uint16_t CeilingStep = Questions[FloorQuestion - 1].step;
inline constexpr std::uint16_t StructureStep = Questions[FloorQuestion].step;
inline constexpr std::uint16_t PeopleStep = Questions[PersonsQuestion].step;
inline constexpr std::uint16_t TotalStep = Questions[WattsQuestion].step;
// The result lines: the tonnage is computed at its line, then the program ends.
inline constexpr std::uint16_t TonnageStep = 75;
inline constexpr std::uint16_t LastStep = 76;

// Every entry a run may ask, in the order asked: each question and, after an area or a length
// with a menu, that menu's choice.
struct Entry {
    EntryId id;
    std::string_view key;     // the question's key, or its menu's choice key
    std::string_view prompt;  // as readNumber shows it: "" for a menu's choice
};

inline constexpr std::size_t EntryCount = [] {
    std::size_t count = 0;
    for (const Question& question : Questions) count += question.choiceKey.empty() ? 1 : 2;
    return count;
}();

inline constexpr std::array<Entry, EntryCount> Entries = [] {
    std::array<Entry, EntryCount> entries{};
    std::size_t at = 0;
    for (std::size_t q = 0; q < QuestionCount; ++q) {
        const auto question = static_cast<std::uint8_t>(q);
        entries[at++] = {{question, false}, Questions[q].key, Questions[q].prompt};
        if (!Questions[q].choiceKey.empty())
            entries[at++] = {{question, true}, Questions[q].choiceKey, ""};
    }
    return entries;
}();

// An entry's place in Entries.
inline constexpr std::array<std::uint8_t, QuestionCount> FirstEntryOfQuestion = [] {
    std::array<std::uint8_t, QuestionCount> first{};
    for (std::size_t at = EntryCount; at-- > 0;)
        first[Entries[at].id.question] = static_cast<std::uint8_t>(at);
    return first;
}();
constexpr std::size_t entryIndex(EntryId id) {
    return FirstEntryOfQuestion[id.question] + (id.menu ? 1 : 0);
}

// The key an entry's answer is filed under.
constexpr std::string_view entryKey(EntryId id) {
    return id.menu ? Questions[id.question].choiceKey : Questions[id.question].key;
}

}  // namespace brisalven

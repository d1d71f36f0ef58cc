/*
 * Turns a run record into a worksheet and answers questions about it. makeWorksheet takes over the
 * record's lists, placeAnswers files the answers under their questions and works out how far the
 * computations got, and RowBuilder uses both to lay out rows in page order, leaving out what was
 * not asked or not computed. Rows refer to answers by index, so the answers must keep their order
 * afterwards. The remaining functions flatten a worksheet's values in key order or put its end and
 * refused lines into words.
 */
#include <initializer_list>
#include <span>
#include <utility>

#include "estimator/worksheet_record.h"

namespace brisalven {

namespace {

// Where each answer belongs, by the entry that asked it.
struct AnswerPlaces {
    // Indexes into the answers, by question number; empty where the question, or its menu, was not
    // answered.
    std::array<std::optional<std::size_t>, QuestionCount> answer;
    std::array<std::optional<std::size_t>, QuestionCount> choice;
    // Every computation of a step up to this one has been made.
    std::uint16_t computedThrough = 0;
};

// Walks the answers in the order they were given, remembering the last question answered and
// whether its menu was still to come. That is enough to tell where a break fell, which the record
// itself does not say.
AnswerPlaces placeAnswers(const std::vector<WorksheetAnswer>& answers, const WorksheetEnd& end) {
    AnswerPlaces places;
    std::optional<std::size_t> last;
    bool menuPending = false;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const WorksheetAnswer& answer = answers[i];
        const std::size_t q = answer.entry.question;
        if (answer.entry.menu) {
            places.choice[q] = i;
            menuPending = false;
            continue;
        }
        places.answer[q] = i;
        last = q;
        // A menu follows when the question has one and its answer is not zero. A zero answer skips
        // the menu, so the next entry is then the next question.
        menuPending = !Questions[q].choiceKey.empty() && !isZero(answer.value);
    }
    switch (end.kind) {
        case EndKind::Done:
            places.computedThrough = LastStep;
            break;
        case EndKind::Error:
            // The step's computations are left out, those it made before the failing one too.
            places.computedThrough =
                static_cast<std::uint16_t>(end.errorStep > 0 ? end.errorStep - 1 : 0);
            break;
        case EndKind::Break:
        case EndKind::Refused: {
            // The break (or the stop) came at the entry after the last answer: the menu of its
            // question, or the next question; that step's computations had not begun.
            std::uint16_t breakStep = DoorStep;
            if (last) {
                // A pending menu belongs to the last question's own step. After the last question
                // of all there is no next one, and looking it up would run past Questions, so its
                // own step serves there too. With no answer at all the break fell at DoorStep.
                breakStep = menuPending || *last + 1 == QuestionCount ? Questions[*last].step
                                                                      : Questions[*last + 1].step;
            }
            places.computedThrough = static_cast<std::uint16_t>(breakStep - 1);
            break;
        }
    }
    return places;
}

// A menu answered whose factor stays zero: its answer selected no row.
bool selectsNoRow(const AnswerPlaces& places, std::size_t q, Single factor) {
    return places.answer[q] && places.choice[q] && isZero(factor);
}

WorksheetRow rowOf(RowKind kind, std::string_view key, std::string_view words) {
    WorksheetRow row;
    row.kind = kind;
    row.key = key;
    row.words = words;
    return row;
}

// Appends rows to the worksheet in the order its methods are called. It holds references, so the
// worksheet and the places must outlive it, and the worksheet's answers must be in place already,
// since withMenu reads them.
class RowBuilder {
  public:
    RowBuilder(Worksheet& worksheet, const AnswerPlaces& places)
        : worksheet_(worksheet), places_(places) {}

    // A section's heading, shown once a row of the section is.
    void heading(std::string_view words) { heading_ = words; }

    // An answer multiplied by a fixed factor, the gain computed at `gainStep`. Out of line, as
    // is sum: each is called a dozen times, and the web page counts every byte.
    [[gnu::noinline]] void fixed(std::size_t q, Single factor, Single gain,
                                 std::uint16_t gainStep) {
        WorksheetRow row = answerRow(q);
        if (!row.answer) return;
        row.factorShown = FactorShown::Value;
        row.factor = factor;
        // An answer given before its gain was computed still gets a row, with the value left
        // empty, so that a shortfall is not mistaken for a gain of zero.
        if (computed(gainStep)) row.value = gain;
        push(row);
    }

    // An answer whose menu selects the factor; the gain is computed right after the choice.
    void withMenu(std::size_t q, Single factor, Single gain, std::string_view menuWords,
                  std::string_view noneWords) {
        WorksheetRow row = answerRow(q);
        if (!row.answer) return;
        const std::optional<std::size_t> choice = places_.choice[q];
        if (choice) {
            // Three cases are told apart. A zero answer has no choice: factorShown stays as rowOf
            // left it and no menu row follows. A choice that picked a row shows its factor. A
            // choice that picked none, such as one leaving the factor at zero, shows None and a
            // menu row with noneWords.
            row.factorShown =
                selectsNoRow(places_, q, factor) ? FactorShown::None : FactorShown::Selected;
            row.factor = factor;
        }
        // Without a menu (a zero answer) there is no factor, and the gain stays zero.
        if (computed(Questions[q].step) &&
            (choice || isZero(worksheet_.answers[*row.answer].value)))
            row.value = gain;
        push(row);
        if (choice) {
            WorksheetRow choiceRow =
                rowOf(RowKind::Choice, Questions[q].choiceKey,
                      row.factorShown == FactorShown::None ? noneWords : menuWords);
            choiceRow.answer = choice;
            push(choiceRow);
        }
    }

    // The N window: no menu and no factor; its gain is its area, copied at `gainStep`.
    void copied(std::size_t q, Single gain, std::uint16_t gainStep) {
        WorksheetRow row = answerRow(q);
        if (!row.answer) return;
        if (computed(gainStep)) row.value = gain;
        push(row);
    }

    [[gnu::noinline]] void sum(std::string_view key, std::string_view words, Single value,
                               std::uint16_t step) {
        // A sum that was not computed leaves no row at all, unlike an answer, which was at least
        // typed.
        if (!computed(step)) return;
        WorksheetRow row = rowOf(RowKind::Sum, key, words);
        row.value = value;
        push(row);
    }

  private:
    // One limit can stand for the whole run because step numbers rise in the order the steps are
    // computed.
    bool computed(std::uint16_t step) const { return step <= places_.computedThrough; }

    // The heading waits until a row needs it and is then cleared, so it appears once. If a section
    // gets no row, the next call of heading replaces it, and a run broken off early shows no empty
    // sections.
    void push(const WorksheetRow& row) {
        if (!heading_.empty()) worksheet_.rows.push_back(rowOf(RowKind::Heading, {}, heading_));
        heading_ = {};
        worksheet_.rows.push_back(row);
    }

    WorksheetRow answerRow(std::size_t q) const {
        WorksheetRow row = rowOf(RowKind::Answer, Questions[q].key, Questions[q].words);
        row.answer = places_.answer[q];
        return row;
    }

    Worksheet& worksheet_;
    const AnswerPlaces& places_;
    std::string_view heading_;
};

}  // namespace

// The record is given up by the caller: its answers and refused lines are moved out, not copied.
// With WorksheetRows::Left the worksheet has its values but no rows.
Worksheet makeWorksheet(RunRecord&& record, WorksheetRows made) {
    Worksheet w;
    w.estimate = record.estimate;
    w.answers = std::move(record.answers);
    w.refused = std::move(record.refused);
    w.end = record.end;
    // Placed from w.answers, not record.answers, which has been moved from by now.
    const AnswerPlaces places = placeAnswers(w.answers, w.end);
    const LoadEstimate& e = w.estimate;

    // The model holds a single shading choice and a single construction choice, so the choice made
    // for each exposure is recovered from the answers. One whose menu was not answered keeps its
    // starting value.
    for (std::size_t q = FirstSunQuestion; q < FirstSunQuestion + ShadedOrientationCount; ++q) {
        if (places.choice[q])
            w.shadingChoice[q - FirstSunQuestion] = w.answers[*places.choice[q]].value;
    }
    for (std::size_t q = FirstWallQuestion; q < FirstWallQuestion + WallExposureCount; ++q) {
        if (places.choice[q])
            w.constructionChoice[q - FirstWallQuestion] = w.answers[*places.choice[q]].value;
    }
    // After any other end the total may not have been computed, so nothing is derived from it. A
    // total of 24000 gives a tonnage of 2 and about 7.04 kilowatts.
    if (w.end.kind == EndKind::Done) {
        // The model's own operations, as the result lines had them; neither can fail.
        w.tonnage = tonnage(e, TonnageStep);
        w.kilowatts = divide(e.totalBtuPerHour, BtuPerHourPerKilowatt, {TonnageStep, 0});
    }
    if (made == WorksheetRows::Left) return w;

    // Room for every row a worksheet can have, so that they are allocated once: nine headings,
    // every answer and menu choice, eight sums.
    w.rows.reserve(9 + QuestionCount + ShadedOrientationCount + WallExposureCount + 8);
    // From here on the order of the calls is the order of the page, and each heading must come
    // before the rows it covers.
    RowBuilder rows(w, places);
    rows.heading("DOORS AND ARCHES TO UNCOOLED ROOMS (FEET)");
    rows.fixed(DoorQuestion, DoorFactor, e.doorGain, DoorStep);
    rows.heading("SUN THROUGH WINDOWS (SQUARE FEET)");
    // Question numbers and the model's arrays run in the same order of orientations, so one index
    // serves both.
    for (std::size_t i = 0; i < ShadedOrientationCount; ++i) {
        rows.withMenu(FirstSunQuestion + i, e.sunFactor[i], e.sunGain[i], "Shading menu (1-2-3)",
                      "Shading menu: selects none");
    }
    // N is the question right after the shaded orientations. Its gain is settled with the sun
    // total, hence SunTotalStep and not the question's own step.
    rows.copied(FirstSunQuestion + ShadedOrientationCount, e.sunGain[indexOf(Orientation::N)],
                SunTotalStep);
    rows.sum("sunTotal", "Sun total", e.sunTotal, SunTotalStep);
    rows.heading("CONDUCTION THROUGH WINDOWS (SQUARE FEET)");
    rows.fixed(SingleGlassQuestion, SingleGlassFactor, e.singleGlassGain, ConductionStep);
    rows.fixed(DoubleGlassQuestion, DoubleGlassFactor, e.doubleGlassGain, ConductionStep);
    rows.sum("conductionTotal", "Conduction total", e.conductionTotal, ConductionStep);
    rows.heading("WALLS (LINEAR FEET)");
    for (std::size_t i = 0; i < WallExposureCount; ++i) {
        rows.withMenu(FirstWallQuestion + i, e.wallFactor[i], e.wallGain[i],
                      "Construction menu (1-2)", "Construction: selects none");
    }
    rows.sum("wallTotal", "Wall total", e.wallTotal, WallTotalStep);
    rows.heading("CEILING (SQUARE FEET)");
    for (std::size_t i = 0; i < CeilingKindCount; ++i) {
        rows.fixed(FirstCeilingQuestion + i, Single::fromInteger(CeilingFactors[i]),
                   e.ceilingGain[i], CeilingStep);
    }
    rows.sum("ceilingTotal", "Ceiling total", e.ceilingTotal, CeilingStep);
    rows.heading("FLOOR (SQUARE FEET)");
    rows.fixed(FloorQuestion, FloorFactor, e.floorGain, StructureStep);
    rows.sum("structureTotal", "Structure: doors+sun+conduction+walls+ceiling+floor",
             e.structureTotal, StructureStep);
    rows.heading("PEOPLE");
    rows.fixed(PersonsQuestion, PersonFactor, e.peopleGain, PeopleStep);
    rows.heading("ELECTRICAL EQUIPMENT (WATTS)");
    rows.fixed(WattsQuestion, WattFactor, e.electricalGain, TotalStep);
    rows.heading("RESULT");
    rows.sum("totalBtuPerHour", "Total B.T.U. per hour: structure+people+electrical",
             e.totalBtuPerHour, TotalStep);
    // placeAnswers sets computedThrough to LastStep for a finished run, so these two rows appear
    // together with the values derived above.
    rows.sum("tonnage", "Tonnage: total / 12000", w.tonnage, LastStep);
    rows.sum("kilowatts", "Kilowatts: total / 3410 (3.41 B.T.U./h per watt)", w.kilowatts,
             LastStep);
    return w;
}

// Gives question numbers, sun questions before wall questions. The places are worked out again
// because the worksheet does not keep them, so this also works on one made without rows.
std::vector<std::size_t> menusSelectingNone(const Worksheet& w) {
    const AnswerPlaces places = placeAnswers(w.answers, w.end);
    std::vector<std::size_t> menus;
    for (std::size_t i = 0; i < ShadedOrientationCount; ++i)
        if (selectsNoRow(places, FirstSunQuestion + i, w.estimate.sunFactor[i]))
            menus.push_back(FirstSunQuestion + i);
    for (std::size_t i = 0; i < WallExposureCount; ++i)
        if (selectsNoRow(places, FirstWallQuestion + i, w.estimate.wallFactor[i]))
            menus.push_back(FirstWallQuestion + i);
    return menus;
}

// The order here must match WorksheetKeys, since worksheetFields pairs the two by index: a value
// moved or left out would put the ones after it under wrong keys.
std::array<Single, WorksheetFieldCount> worksheetValues(const Worksheet& w) {
    const LoadEstimate& e = w.estimate;
    std::array<Single, WorksheetFieldCount> values{};
    std::size_t at = 0;
    auto put = [&](std::initializer_list<std::span<const Single>> groups) {
        for (const std::span<const Single> group : groups) {
            // `at` is not checked against the array, so the groups together must hold exactly
            // WorksheetFieldCount values.
            for (const Single value : group) values[at++] = value;
        }
    };
    // Lets a single value pass as a group of one. The span points at the value itself, so it must
    // be given a member that outlives the call, not a temporary.
    auto one = [](const Single& value) { return std::span<const Single>(&value, 1); };
    // The two choice groups come from the worksheet, which has one value per exposure, where the
    // model has one for all.
    put({one(e.doorWidth),
         one(e.doorGain),
         e.sunArea,
         w.shadingChoice,
         e.sunFactor,
         e.sunGain,
         one(e.sunTotal),
         one(e.singleGlassArea),
         one(e.doubleGlassArea),
         one(e.singleGlassGain),
         one(e.doubleGlassGain),
         one(e.conductionTotal),
         e.wallLength,
         w.constructionChoice,
         e.wallFactor,
         e.wallGain,
         one(e.wallTotal),
         e.ceilingArea,
         e.ceilingGain,
         one(e.ceilingTotal),
         one(e.floorArea),
         one(e.floorGain),
         one(e.structureTotal),
         one(e.persons),
         one(e.peopleGain),
         one(e.watts),
         one(e.electricalGain),
         one(e.totalBtuPerHour),
         one(w.tonnage),
         one(w.kilowatts)});
    return values;
}

std::vector<WorksheetField> worksheetFields(const Worksheet& w) {
    const std::array<Single, WorksheetFieldCount> values = worksheetValues(w);
    std::vector<WorksheetField> fields;
    fields.reserve(WorksheetFieldCount);
    for (std::size_t i = 0; i < WorksheetFieldCount; ++i)
        fields.push_back({WorksheetKeys[i], values[i]});
    return fields;
}

std::string_view endKindName(EndKind kind) {
    switch (kind) {
        case EndKind::Done:
            return "done";
        case EndKind::Break:
            return "break";
        case EndKind::Error:
            return "error";
        case EndKind::Refused:
            return "refused";
    }
    // Reached if `kind` holds a number that is none of the enumerators.
    return "error";
}

std::string_view refusalWords(Refusal why) {
    return why == Refusal::Overflow ? "overflow" : "not one number";
}

void appendRefusedLineText(std::string& text, const RefusedLine& refused) {
    text += "input line ";
    appendDecimal(text, static_cast<int>(refused.line));
    text += ": \"";
    text += refused.typed;
    text += refused.why == Refusal::Overflow ? "\" overflows" : "\" is not one number";
}

std::string refusedLineText(const RefusedLine& refused) {
    std::string text;
    appendRefusedLineText(text, refused);
    return text;
}

}  // namespace brisalven

#include <initializer_list>
#include <span>
#include <utility>

#include "estimator/json_text.h"
#include "estimator/worksheet_record.h"
#include "number/format_number.h"

namespace brisalven {

namespace {

// Where each answer belongs, by the entry that asked it.
struct AnswerPlaces {
    std::array<std::optional<std::size_t>, QuestionCount> answer;
    std::array<std::optional<std::size_t>, QuestionCount> choice;
    // Every computation of a step up to this one has been made.
    std::uint16_t computedThrough = 0;
};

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
        case EndKind::Break: {
            // The break came at the entry after the last answer: the menu of its question, or
            // the next question; that step's computations had not begun.
            std::uint16_t breakStep = DoorStep;
            if (last) {
                breakStep = menuPending || *last + 1 == QuestionCount ? Questions[*last].step
                                                                      : Questions[*last + 1].step;
            }
            places.computedThrough = static_cast<std::uint16_t>(breakStep - 1);
            break;
        }
    }
    return places;
}

WorksheetRow rowOf(RowKind kind, std::string_view key, std::string_view words) {
    WorksheetRow row;
    row.kind = kind;
    row.key = key;
    row.words = words;
    return row;
}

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
            row.factorShown = isZero(factor) ? FactorShown::None : FactorShown::Selected;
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
        if (!computed(step)) return;
        WorksheetRow row = rowOf(RowKind::Sum, key, words);
        row.value = value;
        push(row);
    }

  private:
    bool computed(std::uint16_t step) const { return step <= places_.computedThrough; }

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

Worksheet makeWorksheet(RunRecord&& record) {
    Worksheet w;
    w.estimate = record.estimate;
    w.answers = std::move(record.answers);
    w.end = record.end;
    const AnswerPlaces places = placeAnswers(w.answers, w.end);
    const LoadEstimate& e = w.estimate;

    for (std::size_t q = FirstSunQuestion; q < FirstSunQuestion + ShadedOrientationCount; ++q) {
        if (places.choice[q])
            w.shadingChoice[q - FirstSunQuestion] = w.answers[*places.choice[q]].value;
    }
    for (std::size_t q = FirstWallQuestion; q < FirstWallQuestion + WallExposureCount; ++q) {
        if (places.choice[q])
            w.constructionChoice[q - FirstWallQuestion] = w.answers[*places.choice[q]].value;
    }
    if (w.end.kind == EndKind::Done) {
        // The model's own operations, as the result lines had them; neither can fail.
        w.tonnage = tonnage(e, TonnageStep);
        w.kilowatts = divide(e.totalBtuPerHour, BtuPerHourPerKilowatt, {TonnageStep, 0});
    }

    // Room for every row a worksheet can have, so that they are allocated once: nine headings,
    // every answer and menu choice, eight sums.
    w.rows.reserve(9 + QuestionCount + ShadedOrientationCount + WallExposureCount + 8);
    RowBuilder rows(w, places);
    rows.heading("DOORS AND ARCHES TO UNCOOLED ROOMS (FEET)");
    rows.fixed(DoorQuestion, DoorFactor, e.doorGain, DoorStep);
    rows.heading("SUN THROUGH WINDOWS (SQUARE FEET)");
    for (std::size_t i = 0; i < ShadedOrientationCount; ++i) {
        rows.withMenu(FirstSunQuestion + i, e.sunFactor[i], e.sunGain[i], "Shading menu (1-2-3)",
                      "Shading menu: selects none");
    }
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
    rows.sum("tonnage", "Tonnage: total / 12000", w.tonnage, LastStep);
    rows.sum("kilowatts", "Kilowatts: total / 3410 (3.41 B.T.U./h per watt)", w.kilowatts,
             LastStep);
    return w;
}

std::array<Single, WorksheetFieldCount> worksheetValues(const Worksheet& w) {
    const LoadEstimate& e = w.estimate;
    std::array<Single, WorksheetFieldCount> values{};
    std::size_t at = 0;
    auto put = [&](std::initializer_list<std::span<const Single>> groups) {
        for (const std::span<const Single> group : groups) {
            for (const Single value : group) values[at++] = value;
        }
    };
    auto one = [](const Single& value) { return std::span<const Single>(&value, 1); };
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

std::string machineNumber(Single value) {
    char text[NumberTextRoom];
    return std::string(text, formatNumberInto(value, text, NumberSpelling::Machine));
}

namespace {

// An end status in decimal. Not std::to_string, which would bring printf's formatter into the
// web page's build.
std::string statusText(int status) {
    std::string digits;
    unsigned magnitude = static_cast<unsigned>(status < 0 ? -status : status);
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    if (status < 0) digits.insert(digits.begin(), '-');
    return digits;
}

}  // namespace

std::string_view endKindName(EndKind kind) {
    switch (kind) {
        case EndKind::Done:
            return "done";
        case EndKind::Break:
            return "break";
        case EndKind::Error:
            return "error";
    }
    return "error";
}

// ---- Text ----

namespace {

constexpr std::size_t TextWidth = 80;
// Where each column of a row ends (the column behind its last character), from column 0: the
// words, then what was typed, the value read, the factor and the gain, right-aligned.
constexpr std::size_t WordsEnd = 31;
constexpr std::size_t TypedEnd = 42;
constexpr std::size_t ReadEnd = 56;
constexpr std::size_t FactorEnd = 65;
constexpr std::size_t GainEnd = 79;

constexpr std::string_view Heading =
    "BRISALVEN WORKSHEET: how the estimate was made\n"
    "Numbers as the program prints them; gains in B.T.U. per hour.\n"
    "\n"
    "ITEM                                 TYPED       READ AS   FACTOR          GAIN\n";
constexpr std::string_view Rule =
    "-------------------------------------------------------------------------------\n";

// A printed number without the blank of its sign column.
std::string printed(Single value) {
    std::string text = formatNumber(value);
    if (text[0] == ' ') text.erase(0, 1);
    return text;
}

// A row being filled: blanks, with each column's text put in its place.
struct TextRow {
    std::string cells = std::string(GainEnd, ' ');

    void left(std::size_t start, std::string_view text) { cells.replace(start, text.size(), text); }
    void right(std::size_t end, std::string_view text) {
        cells.replace(end - text.size(), text.size(), text);
    }
    void appendTo(std::string& text) {
        cells.erase(cells.find_last_not_of(' ') + 1);
        text += cells;
        text += '\n';
    }
};

// What the user typed, without the blanks around it; Enter alone shows as such.
std::string_view typedShown(std::string_view typed) {
    const std::size_t first = typed.find_first_not_of(' ');
    if (first == std::string_view::npos) return typed.empty() ? "(Enter)" : "(blanks)";
    return typed.substr(first, typed.find_last_not_of(' ') + 1 - first);
}

// A line too long for its column, on lines of its own below the row.
void appendTypedBelow(std::string& text, std::string_view typed) {
    constexpr std::string_view Lead = "      typed: ";
    constexpr std::size_t Room = TextWidth - Lead.size();
    for (std::size_t at = 0; at == 0 || at < typed.size(); at += Room) {
        text += at == 0 ? Lead : std::string_view("             ");
        text += typed.substr(at, Room);
        text += '\n';
    }
}

void appendEnd(std::string& text, const WorksheetEnd& end) {
    text += "End: ";
    text += endKindName(end.kind);
    text += ", status ";
    text += statusText(end.status);
    if (end.kind != EndKind::Done) {
        text += ": ";
        text += end.message;
        text += end.kind == EndKind::Break
                    ? "\nThe worksheet stops where the run did.\n"
                    : "\nNothing the failing step computed is shown; the run stopped there.\n";
    } else {
        text += '\n';
    }
}

}  // namespace

std::string worksheetText(const Worksheet& w) {
    std::string text(Heading);
    text += Rule;
    for (const WorksheetRow& row : w.rows) {
        if (row.kind == RowKind::Heading) {
            text += row.words;
            text += '\n';
            continue;
        }
        TextRow line;
        if (row.kind == RowKind::Sum) {
            line.left(0, row.words);
            line.right(GainEnd, printed(*row.value));
            line.appendTo(text);
            continue;
        }
        line.left(row.kind == RowKind::Answer ? 2 : 4, row.words);
        std::string_view typed;
        bool typedBelow = false;
        if (row.answer) {
            const WorksheetAnswer& answer = w.answers[*row.answer];
            typed = typedShown(answer.typed);
            typedBelow = typed.size() > TypedEnd - WordsEnd - 1;
            line.right(TypedEnd, typedBelow ? "(below)" : typed);
            line.right(ReadEnd, printed(answer.value));
        }
        if (row.factorShown == FactorShown::None) {
            line.right(FactorEnd, "none");
        } else if (row.factorShown != FactorShown::Absent) {
            line.right(FactorEnd, printed(row.factor));
        }
        if (row.value) line.right(GainEnd, printed(*row.value));
        line.appendTo(text);
        if (typedBelow) appendTypedBelow(text, w.answers[*row.answer].typed);
    }
    text += Rule;
    appendEnd(text, w.end);
    return text;
}

// ---- JSON ----

namespace {

struct JsonWriter {
    std::string out;
    bool indented;
    int depth = 0;
    bool first = true;

    void lineBreak() {
        if (!indented) return;
        out += '\n';
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
    }
    void open(char bracket) {
        out += bracket;
        ++depth;
        first = true;
    }
    void close(char bracket) {
        --depth;
        if (!first) lineBreak();
        out += bracket;
        first = false;
    }
    void item() {
        if (!first) out += ',';
        lineBreak();
        first = false;
    }
    void key(std::string_view name) {
        item();
        appendJsonText(out, name);
        out += indented ? ": " : ":";
    }
};

}  // namespace

std::string worksheetJson(const Worksheet& w, JsonLayout layout) {
    JsonWriter json{{}, layout == JsonLayout::Indented};
    json.open('{');
    const std::array<Single, WorksheetFieldCount> values = worksheetValues(w);
    std::string_view group;  // the keyed field whose object is open
    for (std::size_t i = 0; i < WorksheetFieldCount; ++i) {
        const std::string_view key = WorksheetKeys[i];
        const std::size_t dot = key.find('.');
        const std::string_view name = dot == std::string_view::npos ? key : key.substr(0, dot);
        if (!group.empty() && name != group) {
            json.close('}');
            group = {};
        }
        if (dot != std::string_view::npos) {
            if (group.empty()) {
                json.key(name);
                json.open('{');
                group = name;
            }
            json.key(key.substr(dot + 1));
        } else {
            json.key(name);
        }
        json.out += machineNumber(values[i]);
    }
    if (!group.empty()) json.close('}');

    json.key("answers");
    json.open('[');
    for (const WorksheetAnswer& answer : w.answers) {
        json.item();
        json.open('{');
        json.key("key");
        appendJsonText(json.out, answer.key);
        json.key("prompt");
        appendJsonText(json.out, answer.prompt);
        json.key("typed");
        appendJsonText(json.out, answer.typed);
        json.key("value");
        json.out += machineNumber(answer.value);
        json.close('}');
    }
    json.close(']');

    json.key("end");
    json.open('{');
    json.key("status");
    json.out += statusText(w.end.status);
    json.key("kind");
    appendJsonText(json.out, endKindName(w.end.kind));
    json.key("message");
    if (w.end.kind == EndKind::Done) {
        json.out += "null";
    } else {
        appendJsonText(json.out, w.end.message);
    }
    json.close('}');
    json.close('}');
    if (json.indented) json.out += '\n';
    return json.out;
}

// ---- CSV ----

void appendCsvField(std::string& out, std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

std::string csvField(std::string_view text) {
    std::string field;
    appendCsvField(field, text);
    return field;
}

std::string worksheetCsvHeader() {
    std::string line;
    for (const std::string_view key : WorksheetKeys) {
        line += key;
        line += ',';
    }
    line += "end.status,end.kind,end.message\r\n";
    return line;
}

void appendWorksheetCsvRow(std::string& out, const Worksheet& w) {
    // The numbers put together in one buffer, each with its whole room and a comma, which is
    // appended at once.
    std::array<char, WorksheetFieldCount*(NumberTextRoom + 1)> numbers;
    char* at = numbers.data();
    for (const Single value : worksheetValues(w)) {
        at = formatNumberInto(value, at, NumberSpelling::Machine);
        *at++ = ',';
    }
    out.append(numbers.data(), at);
    out += statusText(w.end.status);
    out += ',';
    out += endKindName(w.end.kind);
    out += ',';
    appendCsvField(out, w.end.message);
    out += "\r\n";
}

std::string worksheetCsvRow(const Worksheet& w) {
    std::string line;
    appendWorksheetCsvRow(line, w);
    return line;
}

}  // namespace brisalven

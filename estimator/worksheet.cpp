#include "estimator/worksheet.h"

#include "number/format_number.h"

namespace brisalven {

namespace {

// The dialogue steps whose computations the worksheet's sums come from.
constexpr std::uint16_t SunTotalStep = 35;
constexpr std::uint16_t ConductionStep = 40;
constexpr std::uint16_t WallTotalStep = 48;
constexpr std::uint16_t CeilingStep = 59;
constexpr std::uint16_t StructureStep = 63;
constexpr std::uint16_t PeopleStep = 67;
constexpr std::uint16_t TotalStep = 71;
constexpr std::uint16_t TonnageStep = 75;
constexpr std::uint16_t LastStep = 76;

constexpr std::size_t DoorQuestion = 0;
constexpr std::size_t FirstSunQuestion = 1;
constexpr std::size_t SingleGlassQuestion = 9;
constexpr std::size_t DoubleGlassQuestion = 10;
constexpr std::size_t FirstWallQuestion = 11;
constexpr std::size_t FirstCeilingQuestion = 14;
constexpr std::size_t FloorQuestion = 19;
constexpr std::size_t PersonsQuestion = 20;
constexpr std::size_t WattsQuestion = 21;

std::optional<std::size_t> questionOfPrompt(std::string_view prompt) {
    for (std::size_t q = 1; q < QuestionCount; ++q) {
        if (Questions[q].prompt == prompt) return q;
    }
    return std::nullopt;
}

// Where each answer belongs. The first empty prompt is the door's question; every later one is
// the choice of the menu that the question before it showed.
struct AnswerPlaces {
    std::array<std::optional<std::size_t>, QuestionCount> answer;
    std::array<std::optional<std::size_t>, QuestionCount> choice;
    // Every computation of a step up to this one has been made.
    std::uint16_t computedThrough = 0;
};

AnswerPlaces placeAnswers(std::vector<WorksheetAnswer>& answers, const WorksheetEnd& end) {
    AnswerPlaces places;
    std::optional<std::size_t> last;
    bool menuPending = false;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        WorksheetAnswer& answer = answers[i];
        if (answer.prompt.empty() && last) {
            places.choice[*last] = i;
            answer.key = Questions[*last].choiceKey;
            menuPending = false;
            continue;
        }
        const std::optional<std::size_t> q =
            answer.prompt.empty() ? DoorQuestion : questionOfPrompt(answer.prompt);
        if (!q) continue;  // not a question of this questionnaire
        places.answer[*q] = i;
        answer.key = Questions[*q].key;
        last = q;
        menuPending = !Questions[*q].choiceKey.empty() && !isZero(answer.value);
    }
    switch (end.kind) {
        case EndKind::Done:
            places.computedThrough = LastStep;
            break;
        case EndKind::Error:
            // The step's computations are left out, those it made before the failing one too.
            places.computedThrough = static_cast<std::uint16_t>(end.errorStep - 1);
            break;
        case EndKind::Break: {
            // The break came at the entry after the last answer: the menu of its question, or
            // the next question; that step's computations had not begun.
            std::uint16_t breakStep = Questions[DoorQuestion].step;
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

    // An answer multiplied by a fixed factor, the gain computed at `gainStep`.
    void fixed(std::size_t q, Single factor, Single gain, std::uint16_t gainStep) {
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

    void sum(std::string_view key, std::string_view words, Single value, std::uint16_t step) {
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

Worksheet makeWorksheet(const RunRecord& record) {
    Worksheet w;
    w.estimate = record.estimate;
    w.answers = record.answers;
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

    RowBuilder rows(w, places);
    rows.heading("DOORS AND ARCHES TO UNCOOLED ROOMS (FEET)");
    rows.fixed(DoorQuestion, DoorFactor, e.doorGain, Questions[DoorQuestion].step);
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

std::vector<WorksheetField> worksheetFields(const Worksheet& w) {
    const LoadEstimate& e = w.estimate;
    std::vector<WorksheetField> fields;
    auto one = [&](std::string_view key, Single value) {
        fields.push_back({std::string(key), value});
    };
    auto keyed = [&](std::string_view key, const auto& names, const auto& values) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            fields.push_back({std::string(key) + "." + std::string(names[i]), values[i]});
        }
    };
    one("doorWidth", e.doorWidth);
    one("doorGain", e.doorGain);
    keyed("sunArea", OrientationNames, e.sunArea);
    keyed("shadingChoice", OrientationNames, w.shadingChoice);
    keyed("sunFactor", OrientationNames, e.sunFactor);
    keyed("sunGain", OrientationNames, e.sunGain);
    one("sunTotal", e.sunTotal);
    one("singleGlassArea", e.singleGlassArea);
    one("doubleGlassArea", e.doubleGlassArea);
    one("singleGlassGain", e.singleGlassGain);
    one("doubleGlassGain", e.doubleGlassGain);
    one("conductionTotal", e.conductionTotal);
    keyed("wallLength", WallExposureNames, e.wallLength);
    keyed("constructionChoice", WallExposureNames, w.constructionChoice);
    keyed("wallFactor", WallExposureNames, e.wallFactor);
    keyed("wallGain", WallExposureNames, e.wallGain);
    one("wallTotal", e.wallTotal);
    keyed("ceilingArea", CeilingKindNames, e.ceilingArea);
    keyed("ceilingGain", CeilingKindNames, e.ceilingGain);
    one("ceilingTotal", e.ceilingTotal);
    one("floorArea", e.floorArea);
    one("floorGain", e.floorGain);
    one("structureTotal", e.structureTotal);
    one("persons", e.persons);
    one("peopleGain", e.peopleGain);
    one("watts", e.watts);
    one("electricalGain", e.electricalGain);
    one("totalBtuPerHour", e.totalBtuPerHour);
    one("tonnage", w.tonnage);
    one("kilowatts", w.kilowatts);
    return fields;
}

std::string machineNumber(Single value) {
    const std::string printed = formatNumber(value);
    std::string number;
    if (printed[0] == '-') number += '-';
    if (printed[1] == '.') number += '0';
    for (std::size_t i = 1; i < printed.size(); ++i) number += printed[i] == 'E' ? 'e' : printed[i];
    return number;
}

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

constexpr std::size_t WordsWidth = 31;
constexpr std::size_t TypedWidth = 10;
constexpr std::size_t NumberWidth = 13;  // a printed number's sign and at most 12 characters
constexpr std::size_t FactorWidth = 8;

// A printed number without the blank of its sign column.
std::string printed(Single value) {
    std::string text = formatNumber(value);
    if (text[0] == ' ') text.erase(0, 1);
    return text;
}

void padLeft(std::string& line, std::string_view text, std::size_t width) {
    if (text.size() < width) line.append(width - text.size(), ' ');
    line += text;
}

void padRight(std::string& line, std::string_view text, std::size_t width) {
    line += text;
    if (text.size() < width) line.append(width - text.size(), ' ');
}

// What the user typed, shown in the table when it is short and plain; the blanks around it are
// left off, and Enter alone shows as such.
std::string typedShown(std::string_view typed) {
    std::size_t first = typed.find_first_not_of(' ');
    if (first == std::string_view::npos) return typed.empty() ? "(Enter)" : "(blanks)";
    std::size_t last = typed.find_last_not_of(' ');
    return std::string(typed.substr(first, last - first + 1));
}

bool plain(std::string_view text) {
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x20 || code > 0x7E) return false;
    }
    return true;
}

// Codes outside printable ASCII as <hex>, which an accepted entry holds only as blanks.
std::string visible(std::string_view text) {
    constexpr char Digits[] = "0123456789ABCDEF";
    std::string shown;
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (code >= 0x20 && code <= 0x7E) {
            shown += c;
        } else {
            shown += '<';
            shown += Digits[code >> 4];
            shown += Digits[code & 0xF];
            shown += '>';
        }
    }
    return shown;
}

constexpr std::size_t TextWidth = 80;

void appendWrapped(std::string& text, std::string_view lead, std::string_view body) {
    std::string line(lead);
    for (const char c : body) {
        if (line.size() == TextWidth) {
            text += line + "\n";
            line.assign(lead.size(), ' ');
        }
        line += c;
    }
    text += line + "\n";
}

std::string endLines(const WorksheetEnd& end) {
    const std::string status = ", status " + std::to_string(end.status);
    switch (end.kind) {
        case EndKind::Done:
            return "End: done" + status + "\n";
        case EndKind::Break:
            return "End: break" + status + ": " + end.message +
                   "\nThe worksheet stops where the run did.\n";
        case EndKind::Error:
            return "End: error" + status + ": " + end.message +
                   "\nNothing the failing step computed is shown; the run stopped there.\n";
    }
    return {};
}

}  // namespace

std::string worksheetText(const Worksheet& w) {
    std::string text;
    text += "BRISALVEN WORKSHEET: how the estimate was made\n";
    text += "Numbers as the program prints them; gains in B.T.U. per hour.\n";
    text += "\n";
    std::string header;
    padRight(header, "ITEM", WordsWidth);
    header += ' ';
    padLeft(header, "TYPED", TypedWidth);
    header += ' ';
    padLeft(header, "READ AS", NumberWidth);
    header += ' ';
    padLeft(header, "FACTOR", FactorWidth);
    header += ' ';
    padLeft(header, "GAIN", NumberWidth);
    text += header + "\n";
    text += std::string(TextWidth - 1, '-') + "\n";

    for (const WorksheetRow& row : w.rows) {
        if (row.kind == RowKind::Heading) {
            text += std::string(row.words) + "\n";
            continue;
        }
        std::string line;
        const std::size_t indent = row.kind == RowKind::Sum      ? 0
                                   : row.kind == RowKind::Answer ? 2
                                                                 : 4;
        std::string words(indent, ' ');
        words += row.words;
        std::string typed;
        bool typedBelow = false;
        if (row.answer) {
            typed = typedShown(w.answers[*row.answer].typed);
            typedBelow = typed.size() > TypedWidth || !plain(w.answers[*row.answer].typed);
        }
        if (row.kind == RowKind::Sum) {
            // A sum's words may take the whole line left of its value.
            padRight(line, words, TextWidth - 1 - NumberWidth - 1);
            line += ' ';
            padLeft(line, printed(*row.value), NumberWidth);
            text += line + "\n";
            continue;
        }
        padRight(line, words, WordsWidth);
        line += ' ';
        padLeft(line, typedBelow ? "(below)" : typed, TypedWidth);
        line += ' ';
        padLeft(line, row.answer ? printed(w.answers[*row.answer].value) : "", NumberWidth);
        line += ' ';
        switch (row.factorShown) {
            case FactorShown::Absent:
                padLeft(line, "", FactorWidth);
                break;
            case FactorShown::Value:
            case FactorShown::Selected:
                padLeft(line, printed(row.factor), FactorWidth);
                break;
            case FactorShown::None:
                padLeft(line, "none", FactorWidth);
                break;
        }
        line += ' ';
        padLeft(line, row.value ? printed(*row.value) : "", NumberWidth);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        text += line + "\n";
        if (typedBelow) appendWrapped(text, "      typed: ", visible(w.answers[*row.answer].typed));
    }
    text += std::string(TextWidth - 1, '-') + "\n";
    text += endLines(w.end);
    return text;
}

// ---- JSON ----

namespace {

void appendJsonString(std::string& out, std::string_view text) {
    constexpr char Digits[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (code >= 0x20 && code < 0x7F) {
            out += c;
        } else {
            // Control codes, and any code above ASCII as its code point in Latin-1: an accepted
            // entry holds nothing but ASCII.
            out += "\\u00";
            out += Digits[code >> 4];
            out += Digits[code & 0xF];
        }
    }
    out += '"';
}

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
        appendJsonString(out, name);
        out += indented ? ": " : ":";
    }
};

}  // namespace

std::string worksheetJson(const Worksheet& w, JsonLayout layout) {
    JsonWriter json{{}, layout == JsonLayout::Indented};
    json.open('{');
    const std::vector<WorksheetField> fields = worksheetFields(w);
    std::string_view group;  // the keyed field whose object is open
    for (const WorksheetField& field : fields) {
        const std::string_view key = field.key;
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
        json.out += machineNumber(field.value);
    }
    if (!group.empty()) json.close('}');

    json.key("answers");
    json.open('[');
    for (const WorksheetAnswer& answer : w.answers) {
        json.item();
        json.open('{');
        json.key("key");
        appendJsonString(json.out, answer.key);
        json.key("prompt");
        appendJsonString(json.out, answer.prompt);
        json.key("typed");
        appendJsonString(json.out, answer.typed);
        json.key("value");
        json.out += machineNumber(answer.value);
        json.close('}');
    }
    json.close(']');

    json.key("end");
    json.open('{');
    json.key("status");
    json.out += std::to_string(w.end.status);
    json.key("kind");
    appendJsonString(json.out, endKindName(w.end.kind));
    json.key("message");
    if (w.end.kind == EndKind::Done) {
        json.out += "null";
    } else {
        appendJsonString(json.out, w.end.message);
    }
    json.close('}');
    json.close('}');
    if (json.indented) json.out += '\n';
    return json.out;
}

// ---- CSV ----

std::string csvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string field = "\"";
    for (const char c : text) {
        if (c == '"') field += '"';
        field += c;
    }
    field += '"';
    return field;
}

std::string worksheetCsvHeader() {
    std::string line;
    for (const WorksheetField& field : worksheetFields(Worksheet{})) line += field.key + ",";
    line += "end.status,end.kind,end.message\r\n";
    return line;
}

std::string worksheetCsvRow(const Worksheet& w) {
    std::string line;
    for (const WorksheetField& field : worksheetFields(w)) line += machineNumber(field.value) + ",";
    line += std::to_string(w.end.status) + ",";
    line += std::string(endKindName(w.end.kind)) + ",";
    line += csvField(w.end.message);
    line += "\r\n";
    return line;
}

}  // namespace brisalven

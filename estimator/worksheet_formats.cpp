#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "estimator/text_formats.h"
#include "estimator/worksheet_record.h"
#include "number/format_number.h"

// The worksheet for programs: one JSON document, or a CSV header and row.

namespace brisalven {

namespace {

// The worksheet's numbers as JSON lays them out: the text before each number (its key, and the
// objects of the keyed fields opened and closed), and the writer's state after the last one.
// The same for every worksheet, so made once a layout.
struct FieldLayout {
    std::array<std::string, WorksheetFieldCount> before;
    std::string after;  // the last keyed field's object closed
    int depth = 0;
    std::size_t room = 0;  // the longest the numbers' part can be
};

FieldLayout fieldLayout(bool indented) {
    FieldLayout layout;
    JsonWriter json{{}, indented};
    json.open('{');
    std::string_view group;  // the keyed field whose object is open
    std::size_t from = 0;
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
        layout.before[i] = json.out.substr(from);
        json.raw("0");  // a number's place
        from = json.out.size();
    }
    if (!group.empty()) json.close('}');
    layout.after = json.out.substr(from);
    layout.depth = json.depth;
    // formatNumberInto may write its whole room behind the last number.
    layout.room = json.out.size() + WorksheetFieldCount * NumberTextRoom;
    return layout;
}

// An answer's object opened, up to its typed text.
void openAnswer(JsonWriter& json, std::string_view key, std::string_view prompt) {
    json.open('{');
    json.key("key");
    json.text(key);
    json.key("prompt");
    json.text(prompt);
    json.key("typed");
}

// The same for the answers the questionnaire asks: each entry's opening (openAnswer with its
// key and prompt, in the answers' array), and the value's key.
struct AnswerLayout {
    std::array<std::string, EntryCount> lead;
    std::string value;
    // The worksheet's field of each entry's key (WorksheetFieldCount for none), whose number
    // an answer often is.
    std::array<std::size_t, EntryCount> field;
};

// Texts compared, at once where they are the same characters.
bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && (a.data() == b.data() || a == b);
}

AnswerLayout answerLayout(bool indented) {
    constexpr int ArrayDepth = 2;  // the worksheet's object, then its answers
    AnswerLayout layout;
    for (std::size_t entry = 0; entry < EntryCount; ++entry) {
        JsonWriter json{{}, indented, ArrayDepth, false};
        openAnswer(json, Entries[entry].key, Entries[entry].prompt);
        layout.lead[entry] = json.out;
        layout.field[entry] = static_cast<std::size_t>(
            std::find(WorksheetKeys.begin(), WorksheetKeys.end(), Entries[entry].key) -
            WorksheetKeys.begin());
        if (entry == 0) {
            json.out.clear();
            json.key("value");
            layout.value = json.out;
        }
    }
    return layout;
}

}  // namespace

void appendWorksheetJson(std::string& out, const Worksheet& w, JsonLayout layout) {
    static const FieldLayout indentedFields = fieldLayout(true);
    static const FieldLayout oneLineFields = fieldLayout(false);
    static const AnswerLayout indentedAnswers = answerLayout(true);
    static const AnswerLayout oneLineAnswers = answerLayout(false);
    const FieldLayout& fields = layout == JsonLayout::Indented ? indentedFields : oneLineFields;
    JsonWriter json{{}, layout == JsonLayout::Indented};
    // Written in place at the end of `out`.
    json.out.swap(out);
    const std::array<Single, WorksheetFieldCount> values = worksheetValues(w);
    // Where each number's text is, for an answer that holds the same number.
    std::array<std::size_t, WorksheetFieldCount> numberAt;
    std::array<std::size_t, WorksheetFieldCount> numberEnd;
    // The numbers' part written by pointer into room made for its longest: one string
    // operation instead of two a number.
    std::string& text = json.out;
    const std::size_t start = text.size();
    text.resize(start + fields.room);
    char* at = text.data() + start;
    for (std::size_t i = 0; i < WorksheetFieldCount; ++i) {
        at = std::copy(fields.before[i].begin(), fields.before[i].end(), at);
        numberAt[i] = static_cast<std::size_t>(at - text.data());
        at = formatNumberInto(values[i], at, NumberSpelling::Machine);
        numberEnd[i] = static_cast<std::size_t>(at - text.data());
    }
    at = std::copy(fields.after.begin(), fields.after.end(), at);
    text.resize(static_cast<std::size_t>(at - text.data()));
    json.depth = fields.depth;
    json.first = false;

    json.key("answers");
    json.open('[');
    const AnswerLayout& answers = layout == JsonLayout::Indented ? indentedAnswers : oneLineAnswers;
    for (const WorksheetAnswer& answer : w.answers) {
        json.item();
        const std::size_t entry =
            answer.entry.question < QuestionCount ? entryIndex(answer.entry) : EntryCount;
        const bool asked = entry < EntryCount && sameText(answer.key, Entries[entry].key) &&
                           sameText(answer.prompt, Entries[entry].prompt);
        const std::size_t field = asked ? answers.field[entry] : WorksheetFieldCount;
        const bool repeated = field < WorksheetFieldCount && values[field] == answer.value;
        if (asked && isPlainJsonText(answer.typed)) {
            // The common answer, from its opening to its value, by pointer as the numbers are.
            const std::string& lead = answers.lead[entry];
            const std::size_t from = text.size();
            text.resize(from + lead.size() + answer.typed.size() + 2 + answers.value.size() +
                        NumberTextRoom);
            char* at = std::copy(lead.begin(), lead.end(), text.data() + from);
            *at++ = '"';
            at = std::copy(answer.typed.begin(), answer.typed.end(), at);
            *at++ = '"';
            at = std::copy(answers.value.begin(), answers.value.end(), at);
            if (repeated) {
                // Within the string's own room: the text copied lies before it.
                at = std::copy(text.data() + numberAt[field], text.data() + numberEnd[field], at);
            } else {
                at = formatNumberInto(answer.value, at, NumberSpelling::Machine);
            }
            text.resize(static_cast<std::size_t>(at - text.data()));
            ++json.depth;
            json.first = false;
            json.close('}');
            continue;
        }
        if (asked) {
            json.raw(answers.lead[entry]);
            ++json.depth;
            json.first = false;
        } else {
            openAnswer(json, answer.key, answer.prompt);
        }
        json.text(answer.typed);
        json.raw(answers.value);
        if (repeated) {
            const std::string number =
                text.substr(numberAt[field], numberEnd[field] - numberAt[field]);
            json.raw(number);
        } else {
            json.number(answer.value);
        }
        json.close('}');
    }
    json.close(']');

    json.key("end");
    json.open('{');
    json.key("status");
    json.raw(decimalText(w.end.status));
    json.key("kind");
    json.text(endKindName(w.end.kind));
    json.key("message");
    if (w.end.kind == EndKind::Done) {
        json.raw("null");
    } else {
        json.text(w.end.message);
    }
    json.close('}');
    json.close('}');
    if (json.indented) json.out += '\n';
    json.out.swap(out);
}

std::string worksheetJson(const Worksheet& w, JsonLayout layout) {
    std::string json;
    appendWorksheetJson(json, w, layout);
    return json;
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
    out += decimalText(w.end.status);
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

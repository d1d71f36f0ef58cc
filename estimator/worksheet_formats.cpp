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

// The worksheet's numbers as JSON lays them out, each written by `number(i)`: the keyed fields
// (sunArea.NE ...) in an object of their name.
template <typename Number>
void writeFields(JsonWriter& json, Number number) {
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
        number(i);
    }
    if (!group.empty()) json.close('}');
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

void writeAnswer(JsonWriter& json, const WorksheetAnswer& answer) {
    json.item();
    openAnswer(json, answer.key, answer.prompt);
    json.text(answer.typed);
    json.key("value");
    json.number(answer.value);
    json.close('}');
}

// A refused line, in the answers where it came: as an answer, "refused" in place of "value".
void writeRefused(JsonWriter& json, const RefusedLine& line) {
    json.item();
    openAnswer(json, line.key, line.prompt);
    json.text(line.typed);
    json.key("refused");
    json.text(refusalWords(line.why));
    json.close('}');
}

// The answers' array: the refused lines where they came, each before the answer its entry took
// at last, and one refused where the run ended after them all.
void writeAnswers(JsonWriter& json, const Worksheet& w) {
    json.key("answers");
    json.open('[');
    std::size_t refused = 0;
    const auto refusedBefore = [&](std::size_t answer) {
        for (; refused < w.refused.size() && w.refused[refused].before <= answer; ++refused)
            writeRefused(json, w.refused[refused]);
    };
    for (std::size_t i = 0; i < w.answers.size(); ++i) {
        refusedBefore(i);
        writeAnswer(json, w.answers[i]);
    }
    refusedBefore(w.answers.size());
    json.close(']');
}

// The end's object and the document's close.
void writeEnd(JsonWriter& json, const WorksheetEnd& end) {
    json.key("end");
    json.open('{');
    json.key("status");
    json.raw(decimalText(end.status));
    json.key("kind");
    json.text(endKindName(end.kind));
    json.key("message");
    if (end.kind == EndKind::Done) {
        json.raw("null");
    } else {
        json.text(end.message);
    }
    json.close('}');
    json.close('}');
}

// For the one-line JSON of a batch, what is the same in every worksheet, made once: the text
// before each number and after the last; each entry's answer opened (openAnswer with its key
// and prompt), and the value's key; and the worksheet's field of each entry's key
// (WorksheetFieldCount for none), whose number an answer often is.
struct LineLayout {
    std::array<std::string, WorksheetFieldCount> beforeNumber;
    std::string afterNumbers;     // the last keyed field's object closed, the answers' opened
    std::size_t numbersRoom = 0;  // the longest the numbers' part can be
    std::array<std::string, EntryCount> answerLead;
    std::string valueKey;
    std::array<std::size_t, EntryCount> field;
};

LineLayout lineLayout() {
    LineLayout layout;
    JsonWriter json{{}, false};
    json.open('{');
    std::size_t from = 0;
    writeFields(json, [&](std::size_t i) {
        layout.beforeNumber[i] = json.out.substr(from);
        json.raw("0");  // a number's place
        from = json.out.size();
    });
    json.key("answers");
    json.open('[');
    layout.afterNumbers = json.out.substr(from);
    // formatNumberInto may write its whole room behind the last number.
    layout.numbersRoom = json.out.size() + WorksheetFieldCount * NumberTextRoom;
    for (std::size_t entry = 0; entry < EntryCount; ++entry) {
        JsonWriter answer{{}, false, json.depth, false};
        openAnswer(answer, Entries[entry].key, Entries[entry].prompt);
        layout.answerLead[entry] = answer.out;
        answer.out.clear();
        answer.key("value");
        layout.valueKey = answer.out;
        layout.field[entry] = static_cast<std::size_t>(
            std::find(WorksheetKeys.begin(), WorksheetKeys.end(), Entries[entry].key) -
            WorksheetKeys.begin());
    }
    return layout;
}

// Texts compared, at once where they are the same characters.
bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && (a.data() == b.data() || a == b);
}

}  // namespace

std::string worksheetJson(const Worksheet& w, JsonLayout layout) {
    JsonWriter json{{}, layout == JsonLayout::Indented};
    json.open('{');
    const std::array<Single, WorksheetFieldCount> values = worksheetValues(w);
    writeFields(json, [&](std::size_t i) { json.number(values[i]); });
    writeAnswers(json, w);
    writeEnd(json, w.end);
    if (json.indented) json.out += '\n';
    return json.out;
}

void appendWorksheetJsonLine(std::string& out, const Worksheet& w) {
    // A batch's rooms refuse no line (a cell the entry refuses fails its room): a worksheet
    // that has one is written the plain way.
    if (!w.refused.empty()) {
        out += worksheetJson(w, JsonLayout::OneLine);
        return;
    }
    static const LineLayout layout = lineLayout();
    JsonWriter json{{}, false};
    // Written in place at the end of `out`.
    json.out.swap(out);
    std::string& text = json.out;
    const std::array<Single, WorksheetFieldCount> values = worksheetValues(w);
    // The numbers' part by pointer, into room made for its longest: one string operation
    // instead of two a number. Where each number's text is, for an answer of the same number.
    std::array<std::size_t, WorksheetFieldCount> numberAt;
    std::array<std::size_t, WorksheetFieldCount> numberEnd;
    const std::size_t start = text.size();
    text.resize(start + layout.numbersRoom);
    char* at = text.data() + start;
    for (std::size_t i = 0; i < WorksheetFieldCount; ++i) {
        at = std::copy(layout.beforeNumber[i].begin(), layout.beforeNumber[i].end(), at);
        numberAt[i] = static_cast<std::size_t>(at - text.data());
        at = formatNumberInto(values[i], at, NumberSpelling::Machine);
        numberEnd[i] = static_cast<std::size_t>(at - text.data());
    }
    at = std::copy(layout.afterNumbers.begin(), layout.afterNumbers.end(), at);
    text.resize(static_cast<std::size_t>(at - text.data()));
    json.depth = 2;  // in the answers' array
    json.first = true;

    for (const WorksheetAnswer& answer : w.answers) {
        const std::size_t entry =
            answer.entry.question < QuestionCount ? entryIndex(answer.entry) : EntryCount;
        if (entry == EntryCount || !sameText(answer.key, Entries[entry].key) ||
            !sameText(answer.prompt, Entries[entry].prompt) || !isPlainJsonText(answer.typed)) {
            writeAnswer(json, answer);
            continue;
        }
        // An answer the questionnaire asked, of plain typed text: by pointer too.
        json.item();
        const std::string& lead = layout.answerLead[entry];
        const std::size_t from = text.size();
        text.resize(from + lead.size() + answer.typed.size() + 2 + layout.valueKey.size() +
                    NumberTextRoom);
        at = std::copy(lead.begin(), lead.end(), text.data() + from);
        *at++ = '"';
        at = std::copy(answer.typed.begin(), answer.typed.end(), at);
        *at++ = '"';
        at = std::copy(layout.valueKey.begin(), layout.valueKey.end(), at);
        const std::size_t field = layout.field[entry];
        if (field < WorksheetFieldCount && values[field] == answer.value) {
            // The text copied lies before `from`, within the string's own room.
            at = std::copy(text.data() + numberAt[field], text.data() + numberEnd[field], at);
        } else {
            at = formatNumberInto(answer.value, at, NumberSpelling::Machine);
        }
        text.resize(static_cast<std::size_t>(at - text.data()));
        ++json.depth;  // as openAnswer leaves it
        json.first = false;
        json.close('}');
    }
    json.close(']');
    writeEnd(json, w.end);
    json.out.swap(out);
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

void appendWorksheetCsvRow(std::string& out, const Worksheet& w, std::size_t numberCount) {
    // The numbers put together in one buffer, each with its whole room and a comma, which is
    // appended at once.
    std::array<char, WorksheetFieldCount*(NumberTextRoom + 1)> numbers;
    char* at = numbers.data();
    const std::array<Single, WorksheetFieldCount> values = worksheetValues(w);
    for (std::size_t i = 0; i < numberCount && i < WorksheetFieldCount; ++i) {
        at = formatNumberInto(values[i], at, NumberSpelling::Machine);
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

std::string worksheetCsv(const Worksheet& w) {
    std::string header = worksheetCsvHeader();
    std::string row = worksheetCsvRow(w);
    if (!w.refused.empty()) {
        // A column only where a line was refused: the files of other runs stay as they were.
        header.insert(header.size() - 2, ",end.refused");
        row.insert(row.size() - 2, "," + decimalText(static_cast<int>(w.refused.size())));
    }
    return header + row;
}

}  // namespace brisalven

#include <algorithm>
#include <array>
#include <cstring>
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
// and prompt, up to the typed text's opening quote), and what follows that text up to the
// value; the worksheet's field of each entry's key (WorksheetFieldCount for none), whose number
// an answer often is; and the end of a run that came to its last step.
// Each is copied by whole chunks (putChunks), not by a call for its size.
inline constexpr std::size_t ChunkSize = 16;

// A text made once, with room behind it for the last chunk.
struct ChunkedText {
    std::string chunks;
    std::size_t size = 0;

    ChunkedText() = default;
    explicit ChunkedText(std::string_view text) : chunks(text), size(text.size()) {
        chunks.append(ChunkSize, '\0');
    }
};

// The text written at `at`, which has ChunkSize characters of room behind it; where it ends.
char* putChunks(char* at, const ChunkedText& text) {
    for (std::size_t n = 0; n < text.size; n += ChunkSize)
        std::memcpy(at + n, text.chunks.data() + n, ChunkSize);
    return at + text.size;
}

struct LineLayout {
    std::array<ChunkedText, WorksheetFieldCount> beforeNumber;
    ChunkedText afterNumbers;     // the last keyed field's object closed, the answers' opened
    std::size_t numbersRoom = 0;  // the longest the numbers' part can be
    std::array<ChunkedText, EntryCount> answerLead;
    ChunkedText afterTyped;
    std::array<std::size_t, EntryCount> field;
    ChunkedText doneEnd;  // the answers' array closed, the end's object and the document's close
};

LineLayout lineLayout() {
    LineLayout layout;
    JsonWriter json{{}, false};
    json.open('{');
    std::size_t from = 0;
    writeFields(json, [&](std::size_t i) {
        layout.beforeNumber[i] = ChunkedText(json.out.substr(from));
        json.raw("0");  // a number's place
        from = json.out.size();
    });
    json.key("answers");
    json.open('[');
    layout.afterNumbers = ChunkedText(json.out.substr(from));
    // formatNumberInto may write its whole room behind the last number.
    layout.numbersRoom = json.out.size() + WorksheetFieldCount * NumberTextRoom;
    for (std::size_t entry = 0; entry < EntryCount; ++entry) {
        JsonWriter answer{{}, false, json.depth, false};
        openAnswer(answer, Entries[entry].key, Entries[entry].prompt);
        layout.answerLead[entry] = ChunkedText(answer.out + '"');
        answer.out = "\"";
        answer.key("value");
        layout.afterTyped = ChunkedText(answer.out);
        layout.field[entry] = static_cast<std::size_t>(
            std::find(WorksheetKeys.begin(), WorksheetKeys.end(), Entries[entry].key) -
            WorksheetKeys.begin());
    }
    JsonWriter end{{}, false, json.depth, true};
    end.close(']');
    writeEnd(end, WorksheetEnd{});
    layout.doneEnd = ChunkedText(end.out);
    return layout;
}

// `text` written at `at`; where it ends.
char* put(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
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
    static const LineLayout layout = lineLayout();
    // The whole line is written by pointer into room made for its longest at once. A batch's
    // rooms refuse no line (a cell the entry refuses fails its room) and their answers are the
    // questionnaire's: a worksheet with a refused line, or an answer of other parts or of typed
    // text that needs escapes, is written the plain way.
    std::size_t room = layout.numbersRoom + layout.doneEnd.size + ChunkSize;
    bool plain = w.refused.empty();
    for (const WorksheetAnswer& answer : w.answers) {
        const std::size_t entry =
            answer.entry.question < QuestionCount ? entryIndex(answer.entry) : EntryCount;
        if (entry == EntryCount || !sameText(answer.key, Entries[entry].key) ||
            !sameText(answer.prompt, Entries[entry].prompt) || !isPlainJsonText(answer.typed)) {
            plain = false;
            break;
        }
        // A comma, the lead, the typed text and what follows it, the number and the close.
        room += 1 + layout.answerLead[entry].size + answer.typed.size() + layout.afterTyped.size +
                NumberTextRoom + 1;
    }
    if (!plain) {
        out += worksheetJson(w, JsonLayout::OneLine);
        return;
    }
    const std::array<Single, WorksheetFieldCount> values = worksheetValues(w);
    const std::size_t start = out.size();
    out.resize(start + room);
    char* const base = out.data();
    char* at = base + start;
    // Where each number's text is, for an answer of the same number.
    std::array<const char*, WorksheetFieldCount> numberAt;
    std::array<const char*, WorksheetFieldCount> numberEnd;
    for (std::size_t i = 0; i < WorksheetFieldCount; ++i) {
        at = putChunks(at, layout.beforeNumber[i]);
        numberAt[i] = at;
        at = formatNumberInto(values[i], at, NumberSpelling::Machine);
        numberEnd[i] = at;
    }
    at = putChunks(at, layout.afterNumbers);
    for (std::size_t i = 0; i < w.answers.size(); ++i) {
        const WorksheetAnswer& answer = w.answers[i];
        const std::size_t entry = entryIndex(answer.entry);
        if (i > 0) *at++ = ',';
        at = putChunks(at, layout.answerLead[entry]);
        at = put(at, answer.typed);
        at = putChunks(at, layout.afterTyped);
        const std::size_t field = layout.field[entry];
        if (field < WorksheetFieldCount && values[field] == answer.value) {
            // As one chunk: the text lies well before `at`, behind it the rest of the numbers'
            // part, and a number's room is more than a chunk.
            static_assert(ChunkSize <= NumberTextRoom);
            std::memcpy(at, numberAt[field], ChunkSize);
            at += numberEnd[field] - numberAt[field];
        } else {
            at = formatNumberInto(answer.value, at, NumberSpelling::Machine);
        }
        *at++ = '}';
    }
    if (w.end.kind == EndKind::Done && w.end.status == NormalEndStatus && w.end.message.empty() &&
        w.end.errorStep == 0) {
        at = putChunks(at, layout.doneEnd);
        out.resize(static_cast<std::size_t>(at - base));
        return;
    }
    out.resize(static_cast<std::size_t>(at - base));
    JsonWriter json{{}, false, 2, w.answers.empty()};
    json.out.swap(out);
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

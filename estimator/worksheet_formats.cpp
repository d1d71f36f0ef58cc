#include <array>
#include <string>
#include <string_view>

#include "estimator/text_formats.h"
#include "estimator/worksheet_record.h"
#include "number/format_number.h"

// The worksheet for programs: one JSON document, or a CSV header and row.

namespace brisalven {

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
        json.number(values[i]);
    }
    if (!group.empty()) json.close('}');

    json.key("answers");
    json.open('[');
    // The refused lines where they came, each before the answer its entry took at last.
    std::size_t refused = 0;
    auto refusedBefore = [&](std::size_t answer) {
        for (; refused < w.refused.size() && w.refused[refused].before <= answer; ++refused) {
            const RefusedLine& line = w.refused[refused];
            json.item();
            json.open('{');
            json.key("key");
            json.text(line.key);
            json.key("prompt");
            json.text(line.prompt);
            json.key("typed");
            json.text(line.typed);
            json.key("refused");
            json.text(refusalWords(line.why));
            json.close('}');
        }
    };
    for (std::size_t i = 0; i < w.answers.size(); ++i) {
        refusedBefore(i);
        const WorksheetAnswer& answer = w.answers[i];
        json.item();
        json.open('{');
        json.key("key");
        json.text(answer.key);
        json.key("prompt");
        json.text(answer.prompt);
        json.key("typed");
        json.text(answer.typed);
        json.key("value");
        json.number(answer.value);
        json.close('}');
    }
    refusedBefore(w.answers.size());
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
    return json.out;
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

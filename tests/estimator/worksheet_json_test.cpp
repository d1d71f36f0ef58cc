// The worksheet's JSON, whose constant parts are made once, against the document written member
// by member, for answers the questionnaire asks and others: typed text that needs escapes, a
// prompt or a key not the table's, a value not its field's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "estimator/worksheet_record.h"

namespace brisalven {
namespace {

// The document as JsonWriter writes it, one member at a time.
std::string plainJson(const Worksheet& w, JsonLayout layout) {
    JsonWriter json{{}, layout == JsonLayout::Indented};
    json.open('{');
    const std::array<Single, WorksheetFieldCount> values = worksheetValues(w);
    std::string_view group;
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
    for (const WorksheetAnswer& answer : w.answers) {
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

TEST(WorksheetJson, TheSameAsWrittenMemberByMember) {
    const Single three = Single::fromInteger(3);
    const Single half = divide(Single::fromInteger(1), Single::fromInteger(2), {});
    std::vector<RunRecord> records;
    RunRecord asked;  // the questionnaire's own answers, each its field's value
    asked.estimate.doorWidth = three;
    asked.estimate.sunArea[0] = half;
    asked.answers = {{Entries[0].id, Entries[0].key, Entries[0].prompt, "3", three},
                     {Entries[1].id, Entries[1].key, Entries[1].prompt, " .5 ", half},
                     {Entries[2].id, Entries[2].key, Entries[2].prompt, "2", three}};
    records.push_back(asked);
    RunRecord odd = asked;  // typed text with escapes, a foreign prompt and key, no answers' field
    odd.answers[0].typed = "3\"\\\t\xC3\xA9";
    odd.answers[1].prompt = "ANOTHER PROMPT";
    odd.answers[2].key = "elsewhere";
    // An entry that no question has: the last question has no menu.
    odd.answers.push_back({{QuestionCount - 1, true}, "", "", "", half});
    odd.end = {EndKind::Error, 3, "Overflow at address 0011:0001", 17};
    records.push_back(odd);
    records.push_back(RunRecord{});  // no answers
    for (const RunRecord& record : records) {
        const Worksheet w = makeWorksheet(RunRecord(record));
        for (const JsonLayout layout : {JsonLayout::Indented, JsonLayout::OneLine}) {
            EXPECT_EQ(worksheetJson(w, layout), plainJson(w, layout));
            std::string appended = "before";
            appendWorksheetJson(appended, w, layout);
            EXPECT_EQ(appended, "before" + plainJson(w, layout));
        }
    }
}

}  // namespace
}  // namespace brisalven

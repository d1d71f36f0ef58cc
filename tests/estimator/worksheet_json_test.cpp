// The batch's one-line JSON of a worksheet, whose constant parts are made once, against the
// document written member by member (worksheetJson), for answers the questionnaire asks and
// others: typed text that needs escapes, a prompt or a key not the table's, a value not its
// field's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "estimator/worksheet_record.h"

namespace brisalven {
namespace {

TEST(WorksheetJson, TheBatchsLineIsTheDocumentOnOneLine) {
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
    RunRecord otherValue = asked;  // an asked answer whose value is not its field's
    otherValue.answers[0].value = half;
    records.push_back(otherValue);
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
        std::string appended = "before";
        appendWorksheetJsonLine(appended, w);
        EXPECT_EQ(appended, "before" + worksheetJson(w, JsonLayout::OneLine));
    }
}

}  // namespace
}  // namespace brisalven

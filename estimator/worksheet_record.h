#pragma once

// The worksheet as data and its renderings (the model in worksheet.cpp, the text in
// worksheet_text.cpp, JSON and CSV in worksheet_formats.cpp); estimator/worksheet.h adds the
// recording of a run.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "estimator/load_estimate.h"
#include "estimator/questions.h"
#include "estimator/text_formats.h"  // the formats the renderings write, for their users too
#include "number/single.h"
#include "runtime/run_end.h"
#include "runtime/run_time_error.h"

namespace brisalven {

// B.T.U. per hour in a kilowatt, by the program's own 3.41 B.T.U. per hour per watt.
inline constexpr Single BtuPerHourPerKilowatt = Single::fromInteger(3410);

// The enumeration names, as the keys of the worksheet spell them.
inline constexpr std::array<std::string_view, OrientationCount> OrientationNames{
    "NE", "E", "SE", "S", "SW", "W", "NW", "N"};
inline constexpr std::array<std::string_view, WallExposureCount> WallExposureNames{
    "NorthOutside", "OtherOutside", "Inside"};
inline constexpr std::array<std::string_view, CeilingKindCount> CeilingKindNames{
    "UninsulatedNoSpace", "InsulatedNoSpace", "UninsulatedAttic", "InsulatedAttic",
    "OccupiedAbove"};

// One accepted answer: the entry that asked it, the question's key (or its menu's choice key),
// the prompt as asked (the questionnaire's own text, which lasts as long as the program), the
// line as typed when Enter accepted it, and the value read from it.
struct WorksheetAnswer {
    EntryId entry;
    std::string_view key;
    std::string_view prompt;
    std::string typed;
    Single value;
};

// Why the entry refused a line and asked again: not exactly one number, or one too large.
enum class Refusal { NotOneNumber, Overflow };

// A line the entry refused: the entry it was typed for, its key and prompt as for an answer,
// the line, why, its place among the lines the run took (from 1, the input line of a pipe),
// and the index of the answer it came before (the count of answers when none followed).
struct RefusedLine {
    EntryId entry;
    std::string_view key;
    std::string_view prompt;
    std::string typed;
    Refusal why = Refusal::NotOneNumber;
    std::size_t line = 0;
    std::size_t before = 0;
};

std::string_view refusalWords(Refusal why);  // "not one number", "overflow"
// `input line 1: "3 ft" is not one number`, as the run's end and its message tell it.
std::string refusedLineText(const RefusedLine& refused);
void appendRefusedLineText(std::string& text, const RefusedLine& refused);

// Refused: a line refused when the run was to stop at the first (--strict).
enum class EndKind { Done, Break, Error, Refused };

// How the run ended: its end status, and for a break, an error or a refused line the message
// ("*Break*", "Overflow at address 0015:0002", refusedLineText); for an error also the step
// that failed.
struct WorksheetEnd {
    EndKind kind = EndKind::Done;
    int status = NormalEndStatus;
    std::string message;
    std::uint16_t errorStep = 0;
};

// What a run left for its worksheet: the model, the answers in order, the end.
struct RunRecord {
    LoadEstimate estimate;
    std::vector<WorksheetAnswer> answers;
    std::vector<RefusedLine> refused;
    WorksheetEnd end;
};

// One line of the derivation. An answer row holds the answer, the factor it is multiplied by
// and the gain; a choice row the menu's answer; a sum row a total or a result.
enum class RowKind { Heading, Answer, Choice, Sum };
enum class FactorShown {
    Absent,    // no factor: a heading, a sum, the N window, a menu not asked
    Value,     // `factor`
    Selected,  // the menu's answer selected `factor`
    None,      // the menu's answer selected no row: the factor stays zero
};

struct WorksheetRow {
    RowKind kind = RowKind::Heading;
    std::string_view key;  // the field's key; "" for a heading
    std::string_view words;
    std::optional<std::size_t> answer;  // index into Worksheet::answers
    FactorShown factorShown = FactorShown::Absent;
    Single factor;
    std::optional<Single> value;  // the gain or the total, once the run has computed it
};

// The worksheet of one run, built once: the model's values, not worked out again.
struct Worksheet {
    LoadEstimate estimate;
    // Each menu's own answer, 0 where that menu was not shown; the model's one field keeps the
    // latest only.
    std::array<Single, ShadedOrientationCount> shadingChoice{};
    std::array<Single, WallExposureCount> constructionChoice{};
    std::vector<WorksheetAnswer> answers;
    std::vector<RefusedLine> refused;
    // The run's tonnage and total / 3410; zero unless the run got to its result lines.
    Single tonnage, kilowatts;
    WorksheetEnd end;
    std::vector<WorksheetRow> rows;
};

// The keys of the worksheet's numbers in their fixed order: the model's fields in their order
// (the keyed ones in enumeration order, dotted), each menu's choice beside them, then tonnage
// and kilowatts.
inline constexpr std::size_t WorksheetFieldCount = 72;
inline constexpr std::array<std::string_view, WorksheetFieldCount> WorksheetKeys{
    "doorWidth",
    "doorGain",
    "sunArea.NE",
    "sunArea.E",
    "sunArea.SE",
    "sunArea.S",
    "sunArea.SW",
    "sunArea.W",
    "sunArea.NW",
    "sunArea.N",
    "shadingChoice.NE",
    "shadingChoice.E",
    "shadingChoice.SE",
    "shadingChoice.S",
    "shadingChoice.SW",
    "shadingChoice.W",
    "shadingChoice.NW",
    "sunFactor.NE",
    "sunFactor.E",
    "sunFactor.SE",
    "sunFactor.S",
    "sunFactor.SW",
    "sunFactor.W",
    "sunFactor.NW",
    "sunGain.NE",
    "sunGain.E",
    "sunGain.SE",
    "sunGain.S",
    "sunGain.SW",
    "sunGain.W",
    "sunGain.NW",
    "sunGain.N",
    "sunTotal",
    "singleGlassArea",
    "doubleGlassArea",
    "singleGlassGain",
    "doubleGlassGain",
    "conductionTotal",
    "wallLength.NorthOutside",
    "wallLength.OtherOutside",
    "wallLength.Inside",
    "constructionChoice.NorthOutside",
    "constructionChoice.OtherOutside",
    "constructionChoice.Inside",
    "wallFactor.NorthOutside",
    "wallFactor.OtherOutside",
    "wallFactor.Inside",
    "wallGain.NorthOutside",
    "wallGain.OtherOutside",
    "wallGain.Inside",
    "wallTotal",
    "ceilingArea.UninsulatedNoSpace",
    "ceilingArea.InsulatedNoSpace",
    "ceilingArea.UninsulatedAttic",
    "ceilingArea.InsulatedAttic",
    "ceilingArea.OccupiedAbove",
    "ceilingGain.UninsulatedNoSpace",
    "ceilingGain.InsulatedNoSpace",
    "ceilingGain.UninsulatedAttic",
    "ceilingGain.InsulatedAttic",
    "ceilingGain.OccupiedAbove",
    "ceilingTotal",
    "floorArea",
    "floorGain",
    "structureTotal",
    "persons",
    "peopleGain",
    "watts",
    "electricalGain",
    "totalBtuPerHour",
    "tonnage",
    "kilowatts",
};

// A value of the worksheet by its key: "doorWidth", "sunArea.NE", "tonnage", ...
struct WorksheetField {
    std::string_view key;
    Single value;
};

// The rows are for the worksheets for people and the report; every other output reads the
// values alone, and a batch of those leaves them out.
enum class WorksheetRows { Made, Left };

// Takes the record's answers over.
Worksheet makeWorksheet(RunRecord&& record, WorksheetRows rows = WorksheetRows::Made);

// The menus whose answer selected no row, each by its question, in the questionnaire's order:
// the menu was answered and its factor stays zero, as in the dialogue.
std::vector<std::size_t> menusSelectingNone(const Worksheet& worksheet);

// Every number of the worksheet, in the order of WorksheetKeys.
std::array<Single, WorksheetFieldCount> worksheetValues(const Worksheet& worksheet);
std::vector<WorksheetField> worksheetFields(const Worksheet& worksheet);

std::string_view endKindName(EndKind kind);  // "done", "break", "error", "refused"

// The renderings. Text: 80 columns, lines ended by "\n". JSON: one document, indented and
// ended by "\n", or on one line without a line end; the refused lines among the answers. CSV
// (RFC 4180): the header and a row, each ended by "\r\n"; the header is worksheetFields' keys
// then "end.status", "end.kind", "end.message"; worksheetCsv adds "end.refused", the count of
// refused lines, to a run that refused one.
// What a run or a batch writes for its reader: the transcript of the screen (a run's only), a
// worksheet for people, JSON, CSV, or the HTML report.
enum class OutputFormat { Transcript, Worksheet, Json, Csv, Html };

std::string worksheetText(const Worksheet& worksheet);
void appendWorksheetText(std::string& out, const Worksheet& worksheet);

// The spellings of the worksheets for people (text and report): a number as the program prints
// it without the blank of its sign; a typed line without the blanks around it, Enter alone and
// blanks alone named; "End: KIND, status N" with the message of a break or an error, and what
// that end means for the worksheet ("" after the last step).
std::string printedNumber(Single value);
// Text on lines of at most 80 columns, the first after `lead`, the others after as many blanks.
void appendWrappedLines(std::string& out, std::string_view lead, std::string_view text);
std::string_view typedShown(std::string_view typed);
std::string endLine(const WorksheetEnd& end);
std::string_view endNote(EndKind kind);
std::string worksheetJson(const Worksheet& worksheet, JsonLayout layout = JsonLayout::Indented);
// worksheetJson(worksheet, JsonLayout::OneLine), appended to `out` in place: the batch's fast
// way, its parts that every worksheet has made once.
void appendWorksheetJsonLine(std::string& out, const Worksheet& worksheet);
std::string worksheetCsvHeader();
std::string worksheetCsvRow(const Worksheet& worksheet);
// The row with its first `numberCount` numbers only (the rooms' records, whose leading columns
// hold the last ones).
void appendWorksheetCsvRow(std::string& out, const Worksheet& worksheet,
                           std::size_t numberCount = WorksheetFieldCount);
std::string worksheetCsv(const Worksheet& worksheet);

}  // namespace brisalven

// The files Brisalven writes, read back by the batch: its own records, JSON documents, header
// names as people write them, --carry and --check.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "estimator/worksheet_record.h"
#include "platform/rooms/room_cells.h"
#include "platform/rooms/rooms_run.h"

namespace brisalven {
namespace {

// Runs the batch on text held in memory and feeds what it writes back in as input. runText
// collects the status, the records and the problem messages through a sink, and the tests compare
// these whole or search them for single rows. Most cases start from the three rooms of House or
// from one saved worksheet, so the expected numbers follow from a few answers. withCell and plain
// string edits alter saved records, to show that a check compares stored results with freshly
// computed ones.
struct TextResult {
    int status = 0;
    std::string output;
    std::string problems;  // one a line
};

// The sink carries a bare context pointer and the lambdas capture nothing, so the result is
// reached by a cast and has to live until runRoomsText returns. Each problem gets a line feed,
// which lets the tests compare several as one string.
TextResult runText(std::string_view text, OutputFormat format, const RoomsReading& reading = {}) {
    TextResult result;
    RoomsSink sink;
    sink.context = &result;
    sink.record = [](void* context, std::string_view record) {
        static_cast<TextResult*>(context)->output += record;
        return true;
    };
    sink.problem = [](void* context, std::string_view message) {
        static_cast<TextResult*>(context)->problems += std::string(message) + "\n";
    };
    // This name takes the place of a file path, which is why the expected messages start with
    // "rooms:".
    result.status = runRoomsText("rooms", text, format, sink, reading);
    return result;
}

// Rooms that all compute, one with a menu answer that selects no row (a note in its message).
const std::string House =
    "room,doorWidth,sunArea.E,shadingChoice.E,wallLength.Inside,constructionChoice.Inside,"
    "floorArea,persons\r\n"
    "Hall,3,10,1,12,2,100,2\r\n"
    "\"Den, east\",2.5,0,,0,,80,1\r\n"
    "Porch,0,12,9,0,,40,0\r\n";

// A line of `text` that starts with `start`.
std::string lineStarting(const std::string& text, std::string_view start) {
    // Gives the first match with its line end, or an empty string when there is none, so the tests
    // compare the result with "".
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        // A last line without a line feed is taken to the end of the text.
        const std::string line = text.substr(at, end == std::string::npos ? end : end + 1 - at);
        if (line.starts_with(start)) return line;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return {};
}

TEST(RoomsReadBack, ItsOwnRecordsGiveTheSameRecordsAgain) {
    const TextResult expected = runText(House, OutputFormat::Csv);
    ASSERT_EQ(expected.status, RoomsAllDoneStatus) << expected.problems;
    // CSV holds each answer's value, JSON its line as typed: the records of --rooms (CSV) are
    // the same from either, and so is what standard error is told.
    for (const OutputFormat written : {OutputFormat::Csv, OutputFormat::Json}) {
        // The first pass writes the format under test and the second reads it and writes CSV, so
        // both formats are held to the same expected records.
        const TextResult first = runText(House, written);
        const TextResult again = runText(first.output, OutputFormat::Csv);
        EXPECT_EQ(again.status, RoomsAllDoneStatus) << again.problems;
        EXPECT_EQ(again.output, expected.output) << static_cast<int>(written);
        EXPECT_EQ(again.problems, written == OutputFormat::Csv
                                      ? expected.problems
                                      : "rooms:3: shadingChoice.E \"9\" selects no shading row; "
                                        "that window adds 0\n");
    }
    // From JSON Lines, JSON Lines again: the same but for the line each was read from.
    const TextResult json = runText(House, OutputFormat::Json);
    std::string shifted = runText(json.output, OutputFormat::Json).output;
    // The highest number goes first. Starting with 1 would turn it into a 2, and the search for 2
    // would then find that same record again.
    for (const char* line : {"\"line\":3,", "\"line\":2,", "\"line\":1,"}) {
        const std::size_t at = shifted.find(line);
        ASSERT_NE(at, std::string::npos) << line;
        // "line": with its quotes and colon is 7 characters, so this is the digit after it. Adding
        // one to the character works because the numbers have a single digit.
        shifted[at + 7] = static_cast<char>(shifted[at + 7] + 1);
    }
    EXPECT_EQ(shifted, json.output);
}

// The worksheet of the Hall, as a single run writes it.
Worksheet hallWorksheet() {
    RoomCells cells{};
    // The answers are the Hall's from House, but the sun area has a blank in front. The value is
    // the same; the blank shows later whether the typed text was kept. Entries not listed stay
    // empty.
    const std::vector<std::pair<std::string_view, std::string_view>> answers{
        {"doorWidth", "3"},
        {"sunArea.E", " 10"},
        {"shadingChoice.E", "1"},
        {"wallLength.Inside", "12"},
        {"constructionChoice.Inside", "2"},
        {"floorArea", "100"},
        {"persons", "2"}};
    // Looks each column name up among the entries. A name that matched none would leave its cell
    // blank without a word.
    for (const auto& [key, text] : answers)
        for (std::size_t entry = 0; entry < RoomEntryCount; ++entry)
            if (RoomEntries[entry].column == key) cells[entry] = text;
    RunRecord run;
    runRoomCells(cells, run);
    return makeWorksheet(std::move(run));
}

TEST(RoomsReadBack, ASavedRunIsAHouseOfOneRoom) {
    const Worksheet hall = hallWorksheet();
    // There is no room column, because a saved single run has no room name either.
    const TextResult expected = runText(
        "doorWidth,sunArea.E,shadingChoice.E,wallLength.Inside,constructionChoice.Inside,"
        "floorArea,persons\n3,10,1,12,2,100,2\n",
        OutputFormat::Csv);
    ASSERT_EQ(expected.status, RoomsAllDoneStatus);
    // The forms are CSV with its header, indented JSON, JSON on one line, and a bare list of
    // answers. The last gives the wall length as a value and not a typed text, and the floor area
    // as 1E2; both must read as the same numbers.
    for (const std::string& saved :
         {worksheetCsvHeader() + worksheetCsvRow(hall), worksheetJson(hall),
          worksheetJson(hall, JsonLayout::OneLine) + "\n",
          // Its answers as typed, and nothing else.
          std::string("{\"answers\":[{\"key\":\"doorWidth\",\"typed\":\"3\"},"
                      "{\"key\":\"sunArea.E\",\"typed\":\" 10\"},{\"key\":\"shadingChoice.E\","
                      "\"typed\":\"1\"},{\"key\":\"wallLength.Inside\",\"value\":12},"
                      "{\"key\":\"constructionChoice.Inside\",\"typed\":\"2\"},"
                      "{\"key\":\"floorArea\",\"typed\":\"1E2\"},{\"key\":\"persons\","
                      "\"typed\":\"2\"}]}")}) {
        const TextResult read = runText(saved, OutputFormat::Csv);
        EXPECT_EQ(read.status, RoomsAllDoneStatus) << saved << read.problems;
        EXPECT_EQ(read.output, expected.output) << saved;
    }
    // The answers as typed: the worksheet's own line, not its value.
    const TextResult json = runText(worksheetJson(hall), OutputFormat::Json);
    // The blank in front of the 10 survives only if the typed text was read and not the value 10.
    EXPECT_NE(json.output.find("\"typed\":\" 10\""), std::string::npos) << json.output;
}

TEST(RoomsReadBack, ARunThatEndedEarlyFailsAndTheHouseRowIsNotARoom) {
    RunRecord run;
    RoomCells cells{};
    cells[0] = "3";
    cells[1] = "x";  // sunArea.NE: not one number, so the run stops there
    // run is filled through a reference, so it keeps what was recorded before the exception. The
    // handler sets the end by hand, and makeWorksheet then sees a run that broke off.
    try {
        runRoomCells(cells, run);
    } catch (const CellRejected&) {
        run.end = {EndKind::Break, ErrorEndStatus, BreakText, 0};
    }
    const Worksheet stopped = makeWorksheet(std::move(run));
    for (const std::string& saved :
         {worksheetCsvHeader() + worksheetCsvRow(stopped), worksheetJson(stopped)}) {
        const TextResult read = runText(saved, OutputFormat::Csv);
        EXPECT_EQ(read.status, RoomsSomeFailedStatus);
        EXPECT_NE(read.problems.find("the run held here ended early (end.kind break); its answers "
                                     "are not all in the file"),
                  std::string::npos)
            << read.problems;
        // The failed room adds nothing: the name is blank, and total, tonnage and kilowatts are 0.
        // The CRLF in front ties the match to the start of a record.
        EXPECT_NE(read.output.find("\r\n,0,0,0,total,"), std::string::npos) << read.output;
    }
    // A house row alone: no room, and the house of none.
    const TextResult house = runText("room,status,totalBtuPerHour\n,total,12\n", OutputFormat::Csv);
    EXPECT_EQ(house.status, RoomsAllDoneStatus);
    EXPECT_EQ(lineStarting(house.output, ",0,"),
              lineStarting(runText("room\n", OutputFormat::Csv).output, ",0,"));
}

// The problem is compared whole, with the file name put in front and a line feed after it; the
// house row is compared only by its start.
struct JsonCase {
    const char* name;
    std::string text;
    std::string problem;  // after "rooms:"; "" for none
    std::string house;    // the start of the house row
};

TEST(RoomsReadBack, JsonThatHoldsNoRoomIsToldAndTheRoomsAfterItGoOn) {
    // Each such line computes 30, as 3 is added for every unit of floor area. A house row of 60
    // therefore shows that the rooms before and after the case were both read, and 30 that only
    // the first was.
    const std::string good =
        "{\"room\":\"A\",\"worksheet\":{\"answers\":[{\"key\":\"floorArea\","
        "\"typed\":\"10\"}]}}\n";
    const std::vector<JsonCase> cases{
        {"not JSON", "{\"room\":\"B\",\n",
         "2:13: not JSON: syntax error while parsing object key - unexpected end of input; "
         "expected string literal",
         ",60,"},
        {"no answers", "{\"room\":\"B\"}\n",
         "2:1: not a room's JSON (a worksheet, or a record of --rooms): it holds none of the "
         "answers",
         ",60,"},
        {"results without their answers",
         "{\"room\":\"B\",\"line\":2,\"totalBtuPerHour\":30,\"status\":\"done\"}\n",
         "2:1: not a room's JSON (a worksheet, or a record of --rooms): it holds none of the "
         "answers",
         ",60,"},
        {"a nested document that holds no answers", "{\"room\":\"B\",\"worksheet\":{}}\n",
         "2:1: not a room's JSON (a worksheet, or a record of --rooms)", ",60,"},
        {"an unknown key", "{\"answers\":[{\"key\":\"dorWidth\",\"typed\":\"3\"}]}\n",
         "2:1: not a room's JSON (a worksheet, or a record of --rooms): the answer \"dorWidth\" "
         "is no entry's",
         ",60,"},
        {"an entry answered twice",
         "{\"answers\":[{\"key\":\"persons\",\"typed\":\"3\"},{\"key\":\"persons\",\"typed\":"
         "\"4\"}]}\n",
         "2:1: not a room's JSON (a worksheet, or a record of --rooms): \"persons\" answered "
         "twice",
         ",60,"},
        // The document goes on to the end of the file, the good line after it within.
        {"an indented document never closed", "{\n  \"answers\": [\n",
         "5:1: not JSON: syntax error while parsing array - unexpected end of input; expected ']'",
         ",30,"},
        {"blank lines, with CRLF", "\r\n  \r\n", "", ",60,"},
    };
    for (const JsonCase& c : cases) {
        // The byte order mark stands before the first good line, so that room counts only if the
        // mark is skipped.
        const TextResult read = runText("\xEF\xBB\xBF" + good + c.text + good, OutputFormat::Csv);
        EXPECT_EQ(read.status, c.problem.empty() ? RoomsAllDoneStatus : RoomsSomeFailedStatus)
            << c.name;
        EXPECT_EQ(read.problems, c.problem.empty() ? "" : "rooms:" + c.problem + "\n") << c.name;
        EXPECT_NE(lineStarting(read.output, c.house), "") << c.name << read.output;
    }
}

TEST(RoomsReadBack, HeaderNamesAsPeopleWriteThem) {
    // The blanks and the tab round the names are ignored: a door width of 3 gives 900 and a floor
    // area of 100 gives 300, together 1200.
    const TextResult trimmed =
        runText("room, doorWidth ,\tfloorArea\nA,3,100\n", OutputFormat::Csv);
    EXPECT_EQ(trimmed.status, RoomsAllDoneStatus) << trimmed.problems;
    EXPECT_NE(lineStarting(trimmed.output, "A,1200,"), "");
    // "room," is 5 characters, so the next name is at column 6. For the duplicate, column 11 is
    // the blank after the comma: the place is the start of the field, not of the trimmed name.
    // Names differ by case, and one with nothing close to it gets no suggestion.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"room,dorWidth\n", "rooms:1:6: unknown column \"dorWidth\" (did you mean doorWidth?)\n"},
        {"room,FLOORAREA\n", "rooms:1:6: unknown column \"FLOORAREA\" (did you mean floorArea?)\n"},
        {"room,sunGain.N.E\n",
         "rooms:1:6: unknown column \"sunGain.N.E\" (did you mean sunGain.NE?)\n"},
        {"room,colour\n", "rooms:1:6: unknown column \"colour\"\n"},
        {"floorArea, floorArea\n", "rooms:1:11: duplicated column \"floorArea\", first at 1:1\n"},
    };
    for (const auto& [text, problem] : cases) {
        const TextResult bad = runText(text, OutputFormat::Csv);
        // A bad header fails the whole file, which is a different status from that of failed
        // rooms.
        EXPECT_EQ(bad.status, RoomsFileErrorStatus) << text;
        EXPECT_EQ(bad.problems, problem) << text;
    }
}

TEST(RoomsReadBack, CarriedColumnsGoIntoEveryRecordAfterTheRoom) {
    // The columns are carried in the order given here, notes before address, although the file has
    // them the other way round.
    const RoomsReading reading{{"notes", "address"}, false};
    const std::string file =
        "address,room,floorArea,notes\n\"1 Elm St, back\",A,100,\"sunny\"\n,B,50,\n";
    const TextResult csv = runText(file, OutputFormat::Csv, reading);
    ASSERT_EQ(csv.status, RoomsAllDoneStatus) << csv.problems;
    EXPECT_TRUE(csv.output.starts_with("room,notes,address,totalBtuPerHour,")) << csv.output;
    EXPECT_NE(lineStarting(csv.output, "A,sunny,\"1 Elm St, back\",300,"), "") << csv.output;
    EXPECT_NE(lineStarting(csv.output, "B,,,150,"), "");
    // The house row leaves the name and both carried columns blank. Its total is 300 + 150 = 450,
    // and 450 / 12000 = 0.0375.
    EXPECT_NE(lineStarting(csv.output, ",,,450,0.0375,"), "");

    const TextResult json = runText(file, OutputFormat::Json, reading);
    EXPECT_NE(json.output.find("{\"room\":\"A\",\"notes\":\"sunny\",\"address\":\"1 Elm St, "
                               "back\",\"line\":2,"),
              std::string::npos)
        << json.output;
    EXPECT_NE(json.output.find("{\"room\":null,\"notes\":null,\"address\":null,\"line\":null,"),
              std::string::npos);
    const TextResult worksheet = runText(file, OutputFormat::Worksheet, reading);
    EXPECT_NE(
        worksheet.output.find("ROOM A, rooms line 2\nnotes: sunny\naddress: 1 Elm St, back\n"),
        std::string::npos)
        << worksheet.output;

    // Read back from each: the same again.
    EXPECT_EQ(runText(csv.output, OutputFormat::Csv, reading).output, csv.output);
    EXPECT_EQ(runText(json.output, OutputFormat::Csv, reading).output, csv.output);

    // Both missing columns are told in one run, and with the line only, as there is no field to
    // point at.
    const TextResult missing = runText("room,floorArea\n", OutputFormat::Csv, reading);
    EXPECT_EQ(missing.status, RoomsFileErrorStatus);
    EXPECT_EQ(missing.problems,
              "rooms:1: no column \"notes\" to carry\nrooms:1: no column \"address\" to carry\n");
}

// `text` with the cell of `column` in the row of `room` (CSV) made `value`.
std::string withCell(const std::string& text, std::string_view room, std::string_view column,
                     std::string_view value) {
    // Columns are counted by bare commas, so no cell before the wanted one in that row may hold a
    // comma. The column must be in the header and the room in the text.
    const std::size_t headerEnd = text.find('\n');
    const std::string header = text.substr(0, headerEnd);
    std::size_t index = 0;
    // A match has to start a field and end at a comma or the carriage return, so that sunGain.N
    // would not be found in sunGain.NE.
    for (std::size_t at = 0;
         header.compare(at, column.size(), column) != 0 ||
         (at + column.size() < header.size() && header[at + column.size()] != ',' &&
          header[at + column.size()] != '\r');
         at = header.find(',', at) + 1)
        ++index;
    // The room is the first column, so its row begins just after the line feed that is part of the
    // search. This keeps the name from matching inside another cell.
    const std::size_t rowStart = text.find("\n" + std::string(room) + ",") + 1;
    std::size_t at = rowStart;
    for (std::size_t i = 0; i < index; ++i) at = text.find(',', at) + 1;
    const std::size_t end = text.find_first_of(",\r", at);
    return text.substr(0, at) + std::string(value) + text.substr(end);
}

TEST(RoomsReadBack, CheckTellsTheValuesThatDifferAndOnlyThose) {
    const RoomsReading check{{}, true};
    const TextResult first = runText(House, OutputFormat::Csv);
    // Checking its own output must find no difference, and the records come out unchanged.
    const TextResult untouched = runText(first.output, OutputFormat::Csv, check);
    EXPECT_EQ(untouched.status, RoomsAllDoneStatus) << untouched.problems;
    EXPECT_EQ(untouched.output, first.output);

    // The Hall's wall gain should be 360, for a length of 12 with choice 2. A stored gain is only
    // compared and never used to compute, so the Hall's total still agrees and is not reported.
    std::string changed = withCell(first.output, "Hall", "wallGain.Inside", "420");
    changed = withCell(changed, "Porch", "sunGain.E", "0.5");
    // Values are compared as numbers and not as text: the Porch's floor area of 40 gives 120,
    // which 1.20e2 equals.
    changed = withCell(changed, "Porch", "totalBtuPerHour", "1.20e2");  // the same, written so
    const TextResult differs = runText(changed, OutputFormat::Csv, check);
    EXPECT_EQ(differs.status, RoomsDifferStatus);
    // Problems come in the order of the rows, and within the Porch the note on its menu comes
    // before the difference.
    EXPECT_EQ(differs.problems,
              "rooms:2: \"Hall\": wallGain.Inside holds 420, computes 360\n"
              "rooms:4: shadingChoice.E \"9\" selects no shading row; that window adds 0\n"
              "rooms:4: \"Porch\": sunGain.E holds 0.5, computes 0\n");
    EXPECT_NE(lineStarting(differs.output, "Hall,")
                  .find(",differs,differs from the file: wallGain.Inside,"),
              std::string::npos)
        << differs.output;

    // JSON: one gain changed in a line, and the house's total.
    const TextResult json = runText(House, OutputFormat::Json);
    EXPECT_EQ(runText(json.output, OutputFormat::Json, check).status, RoomsAllDoneStatus);
    std::string edited = json.output;
    // The Hall is the first record, so the first match is its door gain. The search text is 14
    // characters long, which is the length replaced below.
    const std::size_t hall = edited.find("\"doorGain\":900");
    ASSERT_NE(hall, std::string::npos);
    edited.replace(hall, 14, "\"doorGain\":901");
    // The search starts from the status of the house row, as each room's record has a total of its
    // own further up.
    const std::size_t total =
        edited.find("\"totalBtuPerHour\":", edited.find("\"status\":\"total\""));
    // The key with its quotes and colon is 18 characters, so the 1 goes in front of the first
    // digit. The value stays a valid number but is no longer the total.
    edited.insert(total + 18, "1");
    const TextResult jsonDiffers = runText(edited, OutputFormat::Json, check);
    EXPECT_EQ(jsonDiffers.status, RoomsDifferStatus);
    EXPECT_NE(jsonDiffers.problems.find("rooms:1: \"Hall\": doorGain holds 901, computes 900\n"),
              std::string::npos)
        << jsonDiffers.problems;
    EXPECT_NE(jsonDiffers.problems.find("rooms:4: house: totalBtuPerHour holds 1"),
              std::string::npos)
        << jsonDiffers.problems;
    EXPECT_NE(jsonDiffers.output.find("\"status\":\"differs\",\"message\":\"differs from the file: "
                                      "doorGain\""),
              std::string::npos);
    EXPECT_NE(jsonDiffers.output.find("\"status\":\"total\",\"message\":\"differs from the file: "
                                      "totalBtuPerHour\""),
              std::string::npos);
}

}  // namespace
}  // namespace brisalven

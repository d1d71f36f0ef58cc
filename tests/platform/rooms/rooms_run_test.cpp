// Bad input, one problem at a time between two good rooms: the message (on standard error and
// in the row), the exit status, and the good rooms and the house total all there.
#include "platform/rooms/rooms_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rooms_support.h"

namespace brisalven {
namespace {

using testing::RoomsResult;
using testing::runRoomsOn;
using testing::TemporaryFile;

// The fields of one CSV record that holds no line end.
std::vector<std::string> fields(const std::string& line) {
    // The list starts with one empty field and each comma outside quotes adds another, so an empty
    // line gives one empty cell and a trailing comma leaves an empty cell at the end.
    std::vector<std::string> out(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // Inside quotes, two quotes stand for one: the nine characters "a""b,c" read as the
            // single field a"b,c. The extra step of i skips the second quote, which would
            // otherwise close the cell.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                out.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                out.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            out.emplace_back();
        } else if (c != '\r' && c != '\n') {
            out.back() += c;
        }
    }
    return out;
}

// Rows are split at every '\n' before the quotes are looked at, so this suits output whose cells
// hold no raw line end. The messages below keep to that: a line end typed in a cell is expected as
// the four characters \x0A.
std::vector<std::vector<std::string>> records(const std::string& output) {
    std::vector<std::vector<std::string>> rows;
    std::size_t at = 0;
    while (at < output.size()) {
        const std::size_t end = output.find('\n', at);
        rows.push_back(fields(output.substr(at, end - at)));
        // The next row starts just past the line end, so the line end that closes the output adds
        // no empty row.
        at = end + 1;
    }
    return rows;
}

// A good room before the bad line and one after it: 3 ft of door and 100 sq ft of floor is
// 900 + 300; 1 ft and 50 sq ft is 300 + 150.
const std::string Header = "room,doorWidth,floorArea\r\n";
const std::string Before = "first,3,100\r\n";
const std::string After = "last,1,50\r\n";

struct BadRow {
    const char* name;
    std::string line;     // the third line of the file
    std::string message;  // after the file's name
};

TEST(RoomsRun, ABadRowFailsAloneAndTheRoomsAroundItAreAllThere) {
    const std::vector<BadRow> cases{
        {"more cells than the header", "x,1,2,3\r\n", ":3:7: 4 cells, the header has 3"},
        {"an unterminated quote", "x,\"1,2\r\n", ":3:3: unterminated quote"},
        {"a NUL byte", std::string("x,1\0,2\r\n", 8), ":3:4: NUL byte"},
        {"not one number", "x,1,12 ft\r\n", ":3:5: floorArea: \"12 ft\" is not one number"},
        {"two numbers", "x,\"1,5\",2\r\n", ":3:3: doorWidth: \"1,5\" is not one number"},
        {"a number too large to enter", "x,1E39,2\r\n",
         ":3:3: doorWidth: \"1E39\" is too large for a number (Overflow)"},
        // A cell is data: a control code in it is not typed as a key.
        {"a bell", "x,3\x07,2\r\n", ":3:3: doorWidth: \"3\\x07\" holds a control code (\\x07)"},
        {"a line end in quotes", "x,\"3\n\",2\r\n",
         ":3:3: doorWidth: \"3\\x0A\" holds a control code (\\x0A)"},
        {"Ctrl+C", "x,3\x03,2\r\n", ":3:3: doorWidth: \"3\\x03\" holds a control code (\\x03)"},
        {"Escape after a number", "x,1,12\x1B\r\n",
         ":3:5: floorArea: \"12\\x1B\" holds a control code (\\x1B)"},
        {"a backspace after a number", "x,1,5\x08\r\n",
         ":3:5: floorArea: \"5\\x08\" holds a control code (\\x08)"},
        {"DEL",
         "x,\x7F"
         "1,2\r\n",
         ":3:3: doorWidth: \"\\x7F1\" holds a control code (\\x7F)"},
        {"a C1 control in UTF-8", "x,1\xC2\x9B,2\r\n",
         ":3:3: doorWidth: \"1\\xC2\\x9B\" holds a control code (\\x9B)"},
        {"an overflow of the model", "x,1E38,2\r\n",
         ":3:3: doorWidth: Overflow at address 0011:0001"},
    };
    for (const BadRow& c : cases) {
        TemporaryFile file(Header + Before + c.line + After);
        const RoomsResult result = runRoomsOn(file.path, OutputFormat::Csv);
        const std::string message = file.path + c.message;
        EXPECT_EQ(result.status, RoomsSomeFailedStatus) << c.name;
        EXPECT_EQ(result.errors, "brisalven: " + message + "\n") << c.name;
        const auto rows = records(result.output);
        ASSERT_EQ(rows.size(), 5u) << c.name;
        EXPECT_EQ(rows[0][0], "room");
        EXPECT_EQ((std::vector<std::string>(rows[1].begin(), rows[1].begin() + 6)),
                  (std::vector<std::string>{"first", "1200", "0.1", "0.3519062", "done", ""}))
            << c.name;
        EXPECT_EQ(rows[2][1], "") << c.name;
        EXPECT_EQ(rows[2][4], "error") << c.name;
        EXPECT_EQ(rows[2][5], message) << c.name;
        EXPECT_EQ((std::vector<std::string>(rows[3].begin(), rows[3].begin() + 6)),
                  (std::vector<std::string>{"last", "450", "0.0375", "0.1319648", "done", ""}))
            << c.name;
        EXPECT_EQ((std::vector<std::string>(rows[4].begin(), rows[4].begin() + 6)),
                  (std::vector<std::string>{"", "1650", "0.1375", "0.483871", "total", ""}))
            << c.name;
        EXPECT_EQ(rows[4].size(), rows[0].size()) << c.name;
    }
}

// The message may run over several lines. The path is known once the file is made, so FILE marks
// where it goes in the lines after the first.
struct BadFile {
    const char* name;
    std::string text;
    std::string message;  // after "brisalven: " and the file's name
};

TEST(RoomsRun, AHeaderThatDoesNotNameTheAnswersStopsBeforeAnyRoom) {
    const std::vector<BadFile> cases{
        {"an unknown column", "room,doorwidth,floorArea\n1,2,3\n",
         ":1:6: unknown column \"doorwidth\" (did you mean doorWidth?)\n"},
        {"a duplicated column", "floorArea,persons,floorArea\n1,2,3\n",
         ":1:19: duplicated column \"floorArea\", first at 1:1\n"},
        {"every problem told", "a,persons,persons,b\n",
         ":1:1: unknown column \"a\"\n"
         "brisalven: FILE:1:11: duplicated column \"persons\", first at 1:3\n"
         "brisalven: FILE:1:19: unknown column \"b\"\n"},
        {"semicolons between the cells", "room;floorArea\nA;10\n",
         ":1:1: unknown column \"room;floorArea\" (the cells of a line are separated by "
         "commas)\n"},
        {"tabs between the cells", "room\tfloorArea\n",
         ":1:1: unknown column \"room\\x09floorArea\" (the cells of a line are separated by "
         "commas)\n"},
        {"an empty file", "", ": no header line\n"},
        {"a header's open quote", "room,\"persons\n", ":1:6: unterminated quote\n"},
    };
    for (const BadFile& c : cases) {
        TemporaryFile file(c.text);
        const RoomsResult result = runRoomsOn(file.path, OutputFormat::Csv);
        std::string message = c.message;
        for (std::size_t at; (at = message.find("FILE")) != std::string::npos;)
            message.replace(at, 4, file.path);
        EXPECT_EQ(result.status, RoomsFileErrorStatus) << c.name;
        EXPECT_EQ(result.errors, "brisalven: " + file.path + message) << c.name;
        EXPECT_EQ(result.output, "") << c.name;
    }
    const RoomsResult missing = runRoomsOn("/nonexistent/rooms.csv", OutputFormat::Csv);
    EXPECT_EQ(missing.status, RoomsFileErrorStatus);
    EXPECT_EQ(missing.errors,
              "brisalven: cannot open /nonexistent/rooms.csv: No such file or directory\n");
}

struct UnnamedColumns {
    const char* name;
    std::string text;
    std::vector<std::string> totals;  // by room; "" for one that failed
    std::string errors;               // after "brisalven: " and the file's name
};

// A spreadsheet writes an empty header cell for a column past the last one filled in.
TEST(RoomsRun, AColumnWithNoNameAnswersNothingAndMustStayEmpty) {
    const std::vector<UnnamedColumns> cases{
        {"a trailing comma on every line",
         "room,floorArea,\r\nA,10,\r\nB,20,\r\n",
         {"30", "60"},
         ""},
        {"empty columns at the end, rows short of them",
         "room,floorArea,,\nA,10,,\nB,20\n",
         {"30", "60"},
         ""},
        {"an empty column between two",
         "floorArea,,persons\n10,,1\n\"\",\"\",2\n",
         {"630", "1200"},
         ""},
        {"something in the column with no name",
         "room,floorArea,,\nA,10,,7\nB,20,,\nC,30, ,\n",
         {"", "60", ""},
         ":2:7: a column with no name in the header holds \"7\"\n"
         "brisalven: FILE:4:6: a column with no name in the header holds \" \"\n"},
        // Rows of empty cells, as a spreadsheet leaves under its table, are no rooms.
        {"rows of empty cells",
         "room,floorArea,,\nA,10,,\n,,,\n,,\nB,20,,\n\"\",,,\n",
         {"30", "60"},
         ""},
        {"a header of no names",
         ",\n,\n1\n",
         {""},
         ":3:1: no column names an answer (such as doorWidth or floorArea): nothing to "
         "estimate\n"},
    };
    for (const UnnamedColumns& c : cases) {
        TemporaryFile file(c.text);
        const RoomsResult result = runRoomsOn(file.path, OutputFormat::Csv);
        std::string errors = c.errors.empty() ? "" : "brisalven: " + file.path + c.errors;
        for (std::size_t at; (at = errors.find("FILE")) != std::string::npos;)
            errors.replace(at, 4, file.path);
        const bool anyFailed = std::find(c.totals.begin(), c.totals.end(), "") != c.totals.end();
        EXPECT_EQ(result.status, anyFailed ? RoomsSomeFailedStatus : RoomsAllDoneStatus) << c.name;
        EXPECT_EQ(result.errors, errors) << c.name;
        const auto rows = records(result.output);
        ASSERT_EQ(rows.size(), c.totals.size() + 2) << c.name;
        for (std::size_t room = 0; room < c.totals.size(); ++room) {
            EXPECT_EQ(rows[room + 1][1], c.totals[room]) << c.name << ", room " << room;
            EXPECT_EQ(rows[room + 1][4], c.totals[room].empty() ? "error" : "done") << c.name;
        }
    }
}

TEST(RoomsRun, AMenuAnswerThatSelectsNoRowIsNamedAndTheRoomIsDone) {
    TemporaryFile file(
        "\xEF\xBB\xBFsunArea.E,shadingChoice.E,wallLength.Inside,constructionChoice.Inside,"
        "shadingChoice.NE\r\n"
        "10,4,5,1,7\r\n"
        "10,,5,1.5,\r\n");
    const RoomsResult result = runRoomsOn(file.path, OutputFormat::Csv);
    EXPECT_EQ(result.status, RoomsAllDoneStatus);
    // Told on standard error too, one line a room, for a reader of the first columns only.
    EXPECT_EQ(result.errors,
              "brisalven: " + file.path +
                  ":2: shadingChoice.E \"4\" selects no shading row; that window adds 0\n"
                  "brisalven: " +
                  file.path +
                  ":3: shadingChoice.E \"\" selects no shading row; that window adds 0; "
                  "constructionChoice.Inside \"1.5\" selects no construction row; that wall adds "
                  "0\n");
    const auto rows = records(result.output);
    ASSERT_EQ(rows.size(), 4u);
    // The NE menu is not asked (no NE area), so its cell is not used.
    EXPECT_EQ((std::vector<std::string>(rows[1].begin(), rows[1].begin() + 6)),
              (std::vector<std::string>{
                  "", "150", "0.0125", "4.398827e-02", "done",
                  "shadingChoice.E \"4\" selects no shading row; that window adds 0"}));
}

TEST(RoomsRun, TheHouseSumThatOverflowsIsToldInItsRow) {
    TemporaryFile file("sunArea.N\n1E38\n1E38\n5\n");
    const RoomsResult result = runRoomsOn(file.path, OutputFormat::Json);
    EXPECT_EQ(result.status, RoomsAllDoneStatus);
    const std::size_t last = result.output.rfind("{\"room\":null");
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(result.output.substr(last),
              "{\"room\":null,\"line\":null,\"status\":\"total\",\"message\":\"Overflow in the "
              "total of the 3 rooms computed\",\"rooms\":3,\"failedRooms\":0}\n");
    EXPECT_EQ(result.errors,
              "brisalven: " + file.path + ": Overflow in the total of the 3 rooms computed\n");
    // Exact: a sum that comes back within the range is no overflow, whatever the order.
    TemporaryFile back("sunArea.N\n1E38\n1E38\n-1E38\n");
    EXPECT_EQ(records(runRoomsOn(back.path, OutputFormat::Csv).output).at(4).at(1), "1e+38");
}

TEST(RoomsRun, WorksheetsOneAfterAnotherThenTheHouse) {
    TemporaryFile file("room,floorArea\nHall,10\nAttic,oops\n");
    const RoomsResult result = runRoomsOn(file.path, OutputFormat::Worksheet);
    EXPECT_EQ(result.status, RoomsSomeFailedStatus);
    EXPECT_EQ(result.output.find("ROOM Hall, " + file.path + " line 2\nBRISALVEN WORKSHEET"), 0u);
    EXPECT_NE(result.output.find("ROOM Attic, " + file.path + " line 3\n" + file.path +
                                 ":3:7: floorArea: \"oops\" is not one number\n"),
              std::string::npos);
    EXPECT_NE(result.output.find("HOUSE: 1 rooms computed, 1 failed\n"
                                 "Total B.T.U. per hour of the rooms computed: 30\n"),
              std::string::npos);
}

// The worksheets are for people, shown on a terminal: a name from the file sends it no control
// code and no bidirectional override. UTF-8 stays as it is; the CSV keeps the name as it was
// (it is data), but for a byte that is not UTF-8, which every output reads as U+FFFD.
TEST(RoomsRun, AWorksheetShowsANameWithoutItsControlCodes) {
    struct NameCase {
        const char* name;
        std::string cell;  // as the CSV file holds it
        std::string shown;
        std::string inCsv = {};  // empty: the cell
    };
    const std::vector<NameCase> cases{
        {"UTF-8 as it is",
         "K\xC3\xBC"
         "che",
         "K\xC3\xBC"
         "che"},
        {"an escape sequence", "a\x1B[2Jb", "a\\x1B[2Jb"},
        {"a bell and DEL", "\x07x\x7F", "\\x07x\\x7F"},
        {"a C1 control in UTF-8",
         "\xC2\x9B"
         "31m",
         "\\u009B"
         "31m"},
        {"a byte that starts no character",
         "\x9B"
         "31m",
         "\xEF\xBF\xBD"
         "31m",
         "\xEF\xBF\xBD"
         "31m"},
        {"a right-to-left override",
         "abc\xE2\x80\xAE"
         "def",
         "abc\\u202Edef"},
        {"an isolate", "\xE2\x81\xA6x", "\\u2066x"},
        {"a backslash", "A\\B", "A\\B"},
    };
    for (const NameCase& c : cases) {
        TemporaryFile file("room,floorArea\n\"" + c.cell + "\",10\n");
        const RoomsResult worksheet = runRoomsOn(file.path, OutputFormat::Worksheet);
        EXPECT_EQ(worksheet.output.find("ROOM " + c.shown + ", " + file.path + " line 2\n"), 0u)
            << c.name << ": " << worksheet.output.substr(0, 60);
        const RoomsResult csv = runRoomsOn(file.path, OutputFormat::Csv);
        EXPECT_EQ(records(csv.output).at(1).at(0), c.inCsv.empty() ? c.cell : c.inCsv) << c.name;
    }
}

}  // namespace
}  // namespace brisalven

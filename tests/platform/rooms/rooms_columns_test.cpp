// --columns: which names and groups choose which columns, and a batch that writes only them,
// each as the whole record has it.
#include "platform/rooms/rooms_columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/rooms/room_console.h"
#include "platform/rooms/rooms_run.h"
#include "rooms_support.h"

namespace brisalven {
namespace {

using testing::TemporaryFile;

// The walk goes by column index, so the names come back in the header's order whatever order the
// list had: "kilowatts,room" gives room, kilowatts. The flags and RoomsColumnNames must agree on
// each column's index.
std::vector<std::string_view> chosenNames(const RoomsColumns& chosen) {
    std::vector<std::string_view> names;
    for (std::size_t column = 0; column < RoomsColumnCount; ++column)
        if (chosen[column]) names.push_back(RoomsColumnNames[column]);
    return names;
}

TEST(RoomsColumns, NamesAndGroupsChooseTheirColumnsInTheHeadersOrder) {
    struct Case {
        const char* list;
        std::vector<std::string_view> names;
    };
    // The third list also checks that blanks around a name are dropped and that room named twice
    // is one column.
    const Case cases[] = {
        {"summary", {"room", "totalBtuPerHour", "tonnage", "kilowatts", "status", "message"}},
        {"kilowatts,room", {"room", "kilowatts"}},
        {" room , end.kind ,room", {"room", "end.kind"}},
        {"sunGain.N,doorWidth", {"doorWidth", "sunGain.N"}},
    };
    for (const Case& c : cases) {
        std::string problem;
        const std::optional<RoomsColumns> chosen = roomsColumnsNamed(c.list, problem);
        ASSERT_TRUE(chosen) << c.list << ": " << problem;
        EXPECT_EQ(chosenNames(*chosen), c.names) << c.list;
    }
    std::string problem;
    const std::vector<std::string_view> all = chosenNames(*roomsColumnsNamed("all", problem));
    EXPECT_EQ(all, std::vector<std::string_view>(RoomsColumnNames.begin(), RoomsColumnNames.end()));
    // The answers are the columns a room's file names (in the header's order): the room and
    // its entries, and nothing else.
    std::vector<std::string_view> answers = chosenNames(*roomsColumnsNamed("answers", problem));
    // The order has to be checked here, because the sorts below destroy it. They let RoomEntries
    // stand in an order of its own, while a missing, extra or repeated column still shows.
    EXPECT_EQ(answers.front(), "room");
    std::vector<std::string_view> entries{"room"};
    for (const RoomEntry& entry : RoomEntries) entries.push_back(entry.column);
    std::sort(answers.begin(), answers.end());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(answers, entries);
}

TEST(RoomsColumns, AnUnknownNameOrAnEmptyOneIsRefused) {
    // An empty name is refused alone, in the middle and at the end; upper and lower case differ;
    // line is a member of the JSON records but no column; and one unknown name spoils a list that
    // begins with a known group.
    for (const char* list :
         {"", "room,,tonnage", "room,", "Tonnage", "line", "summary,worksheet"}) {
        std::string problem;
        EXPECT_FALSE(roomsColumnsNamed(list, problem)) << list;
        EXPECT_FALSE(problem.empty()) << list;
    }
    std::string problem;
    roomsColumnsNamed("room,Tonnage", problem);
    // The quotes are part of the search: the message must single out the bad name, not just repeat
    // the list.
    EXPECT_NE(problem.find("'Tonnage'"), std::string::npos) << problem;
}

// A null chosen asks for the whole record. What the run writes to stderr is captured and dropped,
// so it does not mix with the test's own output.
std::string batch(const std::string& path, OutputFormat format, const RoomsColumns* chosen) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* output = ::open_memstream(&buffer, &size);
    ::testing::internal::CaptureStderr();
    runRooms(path, format, output, {{}, {}, {}, chosen});
    ::testing::internal::GetCapturedStderr();
    // open_memstream brings buffer and size up to date on a flush or close, so the close comes
    // before they are read; the caller then frees the buffer.
    std::fclose(output);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// A done room, a failed one and one whose menu answer selects no row (a message).
const TemporaryFile Rooms(
    "room,doorWidth,sunArea.NE,shadingChoice.NE,floorArea\r\n"
    "\"den, north\",3,10,2,100\r\nbad,x,0,0,0\r\nporch,1,5,9,50\r\n");

TEST(RoomsColumns, TheSummaryIsTheWholeRecordsFirstColumnsAndTheHouseRow) {
    std::string problem;
    const RoomsColumns summary = *roomsColumnsNamed("summary", problem);
    const std::string whole = batch(Rooms.path, OutputFormat::Csv, nullptr);
    const std::string chosen = batch(Rooms.path, OutputFormat::Csv, &summary);
    // Each line of the whole record up to its sixth comma outside quotes.
    std::string expected;
    bool quoted = false;
    int commas = 0;
    // The comma in "den, north" falls while quoted is true and is not counted. Five commas part
    // the six summary columns; the sixth raises the count before the test, so it is dropped with
    // all that follows, until the carriage return sets the count back to 0 and the line end is
    // kept.
    for (const char c : whole) {
        if (c == '"') quoted = !quoted;
        if (c == '\r') commas = 0;
        if (!quoted && c == ',') ++commas;
        if (commas < 6 || c == '\r' || c == '\n') expected += c;
        if (c == '\n') commas = 0;
    }
    EXPECT_EQ(chosen, expected);
    // A failed room leaves its three numbers empty: four commas stand between its name and its
    // status.
    EXPECT_NE(chosen.find("bad,,,,error,"), std::string::npos) << chosen;
}

TEST(RoomsColumns, JsonMembersAreNamedAsTheColumnsAfterTheRoomsLine) {
    std::string problem;
    const RoomsColumns chosen =
        *roomsColumnsNamed("room,tonnage,message,doorWidth,end.kind", problem);
    const std::string text = batch(Rooms.path, OutputFormat::Json, &chosen);
    EXPECT_NE(text.find("{\"room\":\"den, north\",\"line\":2,\"tonnage\":0."), std::string::npos)
        << text;
    EXPECT_NE(text.find("\"message\":null,\"doorWidth\":3,\"end.kind\":\"done\"}\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("{\"room\":\"bad\",\"line\":3,\"tonnage\":null,\"message\":\"" +
                        Rooms.path + ":3:"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\"message\":\"shadingChoice.NE \\\"9\\\" selects no shading row"),
              std::string::npos)
        << text;
    // The house row as without a choice.
    const std::string whole = batch(Rooms.path, OutputFormat::Json, nullptr);
    EXPECT_EQ(text.substr(text.rfind("{\"room\":null")),
              whole.substr(whole.rfind("{\"room\":null")));
}

// Naming the summary columns twice, by both groups, must not write them twice. With each flag set
// the output has to match, byte for byte, the output with no choice at all, failed room and house
// row included.
TEST(RoomsColumns, EveryColumnChosenIsTheWholeRecord) {
    std::string problem;
    const RoomsColumns all = *roomsColumnsNamed("summary,all", problem);
    for (const OutputFormat format : {OutputFormat::Csv, OutputFormat::Json})
        EXPECT_EQ(batch(Rooms.path, format, &all), batch(Rooms.path, format, nullptr));
}

}  // namespace
}  // namespace brisalven

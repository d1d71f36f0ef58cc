// Two houses compared: rooms matched by name (unnamed ones by order), the answers that differ,
// the values they move with B - A, rooms added and removed, the house, and the renderings.
#include "platform/rooms/rooms_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/rooms/rooms_run.h"
#include "rooms_support.h"

namespace brisalven {
namespace {

using testing::TemporaryFile;

const std::string Header = "room,doorWidth,sunArea.E,shadingChoice.E,persons,watts\n";

// Writes the rows under Header to a file and collects what readRooms reports. A failed room is
// kept as well, with done false, so that a comparison can show it.
std::vector<ComparedRoom> roomsOf(const std::string& rows) {
    const TemporaryFile file(Header + rows);
    std::vector<ComparedRoom> rooms;
    readRooms(file.path, [&](const RoomRead& room) {
        rooms.push_back({std::string(room.name), room.line, room.done, room.worksheet});
    });
    return rooms;
}

std::vector<std::string> itemsOf(const RoomDifferences& room) {
    std::vector<std::string> items;
    for (const Difference& d : room.differences) items.emplace_back(d.item);
    return items;
}

// Study has no sun area and leaves its shading answer empty, which still makes a valid room.
const std::string House = "Kitchen,3,15,2,2,2500\nBedroom,3,20,1,2,0\nStudy,0,0,,1,400\n";

TEST(CompareRooms, AHouseWithItselfHasNoDifference) {
    const Comparison c = compareHouses(roomsOf(House), roomsOf(House));
    EXPECT_FALSE(c.differs());
    EXPECT_EQ(comparisonTable(c, "a.csv", "a.csv"), "");
    // With nothing to report the table is empty, but the CSV keeps its header row.
    EXPECT_EQ(comparisonCsv(c), "room,status,aLine,bLine,item,a,b,change\r\n");
}

TEST(CompareRooms, AMenuChangedShowsTheAnswerAndWhatItMoves) {
    const std::string changed = "Kitchen,3,15,1,2,2500\nBedroom,3,20,1,2,0\nStudy,0,0,,1,400\n";
    const Comparison c = compareHouses(roomsOf(House), roomsOf(changed));
    // Bedroom and Study are the same in both houses and so do not appear.
    ASSERT_EQ(c.rooms.size(), 1u);
    const RoomDifferences& kitchen = c.rooms[0];
    EXPECT_EQ(kitchen.name, "Kitchen");
    EXPECT_EQ(kitchen.change, RoomChange::Changed);
    EXPECT_EQ(kitchen.aLine, 2u);
    EXPECT_EQ(kitchen.bLine, 2u);
    // The changed answer comes first, then the values it moves. The list is exact: a value the
    // shading does not touch, such as doorGain, must be absent.
    EXPECT_EQ(itemsOf(kitchen), (std::vector<std::string>{
                                    "shadingChoice.E", "sunGain.E", "sunTotal", "structureTotal",
                                    "totalBtuPerHour", "tonnage", "kilowatts"}));
    const Difference& answer = kitchen.differences[0];
    EXPECT_EQ(answer.kind, DifferenceKind::Answer);
    EXPECT_EQ(answer.a, Single::fromInteger(2));
    EXPECT_EQ(answer.b, Single::fromInteger(1));
    // An answer shows its two values without a B - A; computed values carry one.
    EXPECT_FALSE(answer.change);
    // Shading 2 is 40 a square foot, 1 is 80: 15 square feet more by 600.
    const Difference& gain = kitchen.differences[1];
    EXPECT_EQ(gain.a, Single::fromInteger(600));
    EXPECT_EQ(gain.b, Single::fromInteger(1200));
    EXPECT_EQ(gain.change, Single::fromInteger(600));
    // The tonnage's change is the subtraction of the two printed tonnages, not 600 / 12000.
    const Difference& tonnage = kitchen.differences[5];
    EXPECT_EQ(*tonnage.change, subtract(tonnage.b, tonnage.a));
    // 600 / 12000 would be 0.05; the last digit here comes from rounding each tonnage to a Single
    // before subtracting.
    EXPECT_EQ(machineNumber(*tonnage.change), "5.000001e-02");
    ASSERT_EQ(c.house.size(), 3u);
    EXPECT_EQ(c.house[0].item, "totalBtuPerHour");
    // Kitchen alone changed, so the house total moves by the same 600.
    EXPECT_EQ(c.house[0].change, Single::fromInteger(600));
}

TEST(CompareRooms, RoomsAddedRemovedAndMatchedByNameOrOrder) {
    // A: two unnamed rooms and two named Hall; B: the named ones reordered, a second unnamed
    // room changed, a third added, and one Hall gone.
    const std::string a = "Hall,1,0,,0,0\n,2,0,,0,0\nDen,3,0,,0,0\n,4,0,,0,0\nHall,5,0,,0,0\n";
    const std::string b = "Den,3,0,,0,0\n,2,0,,0,0\nHall,1,0,,0,0\n,6,0,,0,0\n,7,0,,0,0\n";
    const Comparison c = compareHouses(roomsOf(a), roomsOf(b));
    ASSERT_EQ(c.rooms.size(), 3u);
    EXPECT_EQ(c.rooms[0].name, "");
    EXPECT_EQ(c.rooms[0].change, RoomChange::Changed);
    EXPECT_EQ(c.rooms[0].aLine, 5u);
    EXPECT_EQ(c.rooms[0].bLine, 5u);
    EXPECT_EQ(itemsOf(c.rooms[0])[0], "doorWidth");
    EXPECT_EQ(c.rooms[1].name, "Hall");
    EXPECT_EQ(c.rooms[1].change, RoomChange::Removed);
    EXPECT_EQ(c.rooms[1].aLine, 6u);
    EXPECT_FALSE(c.rooms[1].bLine);
    EXPECT_EQ(c.rooms[2].change, RoomChange::Added);
    EXPECT_EQ(c.rooms[2].bLine, 6u);
    const std::string csv = comparisonCsv(c);
    // A room without a partner gets one row, with the other house's line, the item and the values
    // left empty.
    EXPECT_NE(csv.find("\r\nHall,removed,6,,,,,\r\n,added,,6,,,,\r\n"), std::string::npos) << csv;
}

TEST(CompareRooms, AFailedRoomAndAnOverflowingChange) {
    // 4E37 watts give 1.364E+38 B.T.U. per hour; -4E37 as much below zero: B - A overflows.
    const std::vector<ComparedRoom> a = roomsOf("Shop,0,0,,0,4E37\nAttic,1,0,,0,0\n");
    const std::vector<ComparedRoom> b = roomsOf("Shop,0,0,,0,-4E37\nAttic,1,0,,0,x\n");
    // The x in watts fails the room, but its row must still be there to be matched with A's Attic.
    ASSERT_FALSE(b[1].done);
    const Comparison c = compareHouses(a, b);
    ASSERT_EQ(c.rooms.size(), 2u);
    const std::vector<Difference>& shop = c.rooms[0].differences;
    // Looked up by name, as its index depends on which other values moved.
    const auto found = std::find_if(
        shop.begin(), shop.end(), [](const Difference& d) { return d.item == "totalBtuPerHour"; });
    ASSERT_NE(found, shop.end());
    const Difference& total = *found;
    // Each total fits a Single, but B - A would be -2.728E+38, which does not. The change is then
    // left empty, and the table prints Overflow in its place.
    EXPECT_FALSE(total.change);
    // When one side failed, the first difference is the status, held as text instead of numbers;
    // its table row ends after B, with no change.
    const Difference& status = c.rooms[1].differences[0];
    EXPECT_EQ(status.item, "status");
    EXPECT_EQ(status.aText, "done");
    EXPECT_EQ(status.bText, "error");
    const std::string table = comparisonTable(c, "a.csv", "b.csv");
    EXPECT_NE(
        table.find(
            "  totalBtuPerHour                      1.364E+38     -1.364E+38       Overflow\n"),
        std::string::npos)
        << table;
    EXPECT_NE(table.find("  status                                    done          error\n"),
              std::string::npos)
        << table;
}

TEST(CompareRooms, TheTableKeepsTo80Columns) {
    const std::string name(200, 'n');
    // The long name and path, and watts that need an exponent, a sign and a change, all push the
    // lines toward the limit.
    const Comparison c = compareHouses(roomsOf(name + ",1,0,,0,-1.7E37\n"),
                                       roomsOf(name + ",2,0,,0,1.7E37\n,1,0,,0,0\n"));
    const std::string table = comparisonTable(c, std::string(300, 'a'), "b.csv");
    std::size_t start = 0;
    // The text is plain ASCII, so bytes count as columns. The walk relies on a newline ending each
    // line, the last one too.
    while (start < table.size()) {
        const std::size_t end = table.find('\n', start);
        EXPECT_LE(end - start, 80u) << table.substr(start, end - start);
        start = end + 1;
    }
    EXPECT_NE(table.find("Rooms: 1 changed, 1 added, 0 removed\n"), std::string::npos) << table;
    EXPECT_NE(table.find("ROOM (no name) (B line 3): added\n"), std::string::npos) << table;
}

TEST(CompareRooms, JsonHoldsEveryDifference) {
    // B keeps Kitchen alone, with a wider door, so Bedroom and Study count as removed.
    const Comparison c = compareHouses(roomsOf(House), roomsOf("Kitchen,4,15,2,2,2500\n"));
    const std::string json = comparisonJson(c, "a.csv", "b.csv");
    EXPECT_EQ(json.substr(0, 52),
              "{\n  \"a\": \"a.csv\",\n  \"b\": \"b.csv\",\n  \"differs\": true,");
    // The line break right after b shows that an answer has no change member.
    EXPECT_NE(json.find("\"item\": \"doorWidth\",\n          \"a\": 3,\n          \"b\": 4\n"),
              std::string::npos)
        << json;
    // The door gains 300 a foot: 3 feet give 900 and 4 give 1200.
    EXPECT_NE(json.find("\"item\": \"doorGain\",\n          \"a\": 900,\n          \"b\": 1200,\n"
                        "          \"change\": 300\n"),
              std::string::npos)
        << json;
    // A removed room has a null line in B and an empty list; its old values are not repeated.
    EXPECT_NE(
        json.find("\"room\": \"Study\",\n      \"status\": \"removed\",\n      \"aLine\": 4,\n"
                  "      \"bLine\": null,\n      \"differences\": []"),
        std::string::npos)
        << json;
}

}  // namespace
}  // namespace brisalven

#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "estimator/worksheet_record.h"

namespace brisalven {

// Two houses compared, room by room, as --rooms reads them: `brisalven --compare A B`.

enum class CompareFormat { Table, Csv, Json };

// As cmp and diff have them.
inline constexpr int CompareSameStatus = 0;
inline constexpr int CompareDiffersStatus = 1;
inline constexpr int CompareTroubleStatus = 2;

// A room of one file, kept for the comparison.
struct ComparedRoom {
    std::string name;
    std::size_t line = 0;
    bool done = false;
    Worksheet worksheet;
};

// One item that differs: an answer (A and B), a gain, total, tonnage or kilowatts (A, B and
// B - A, by subtract; none where that overflows), or the room's status or the house's total
// where one of them has none (the texts).
enum class DifferenceKind { Answer, Value, Text };
struct Difference {
    std::string_view item;  // the worksheet's key, or "status"
    DifferenceKind kind = DifferenceKind::Value;
    Single a, b;
    std::optional<Single> change;
    std::string aText, bText;
};

enum class RoomChange { Changed, Added, Removed };
struct RoomDifferences {
    std::string name;
    RoomChange change = RoomChange::Changed;
    std::optional<std::size_t> aLine, bLine;
    std::vector<Difference> differences;
};

// The rooms that differ, in A's order, then those only in B; then the house's differences.
struct Comparison {
    std::vector<RoomDifferences> rooms;
    std::vector<Difference> house;
    bool differs() const { return !rooms.empty() || !house.empty(); }
};

// Rooms matched by name, the n-th of a name in A with the n-th in B; unnamed ones by order.
Comparison compareHouses(const std::vector<ComparedRoom>& a, const std::vector<ComparedRoom>& b);

// The renderings. Table: at most 80 columns, for people; nothing when nothing differs. CSV
// (RFC 4180, lines ended by CR LF): the header "room,status,aLine,bLine,item,a,b,change" and a
// row a difference, an added or removed room, or a difference of the house. JSON: one
// document, indented.
std::string comparisonTable(const Comparison& comparison, std::string_view a, std::string_view b);
std::string comparisonCsv(const Comparison& comparison);
std::string comparisonJson(const Comparison& comparison, std::string_view a, std::string_view b);

// Reads both files (either may be "-" for standard input, not both), compares them and writes
// the rendering to `output`. Returns CompareSameStatus, CompareDiffersStatus, or
// CompareTroubleStatus when a file cannot be read or its header names no answers (told on
// standard error as --rooms tells it). Throws OutputFailed when the output cannot be written.
int compareRooms(std::string_view a, std::string_view b, CompareFormat format, std::FILE* output,
                 std::string_view encoding = {});

}  // namespace brisalven

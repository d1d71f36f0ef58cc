#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "estimator/worksheet_record.h"
#include "platform/rooms/csv_reader.h"
#include "platform/rooms/room_layout.h"

namespace brisalven {

// A value the file holds that is not the one computed, as the program writes each.
struct HeldDifference {
    std::string key;
    std::string held;
    std::string computed;
};

// The held values of a room's record (HeldColumn: the worksheet's numbers, the totals, end.*)
// against its computed worksheet: the same where the number read from the cell is the one
// computed, or the text is the program's. A failed room's totals may be empty, as its record
// of --rooms leaves them; a value a JSON document does not hold is not compared. Not compared: the
// record's status and message, which tell a run and not the room.
std::vector<HeldDifference> roomDifferences(const Layout& layout, const CsvRecord& record,
                                            const Worksheet& worksheet, bool done);

// The house row's totals against the house computed (`total` none: its sum overflowed).
std::vector<HeldDifference> houseDifferences(const Layout& layout,
                                             const std::vector<std::string>& cells,
                                             std::optional<Single> total);

// "wallGain.Inside holds 420, computes 360", for standard error.
std::string differenceText(const HeldDifference& difference);

// The record's message: "differs from the file: wallGain.Inside, wallTotal".
std::string differencesNote(const std::vector<HeldDifference>& differences);

}  // namespace brisalven

#pragma once

// The report to keep and hand over: one self-contained HTML document (no script, nothing
// loaded from elsewhere) with the house table, when there is a house, and each room's
// worksheet on a printed page of its own.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "estimator/worksheet_record.h"
#include "number/single.h"

namespace brisalven {

// What the document says of itself: the program's version, the day it was made (the caller
// reads the clock), and where a room's result link points (empty: no links).
struct ReportContext {
    std::string_view version;
    std::string_view date;  // "2027-01-04"
    std::string_view linkBase;
};

// A room of the report: its name ("" for none), where it came from ("house.csv line 3", or
// ""), its status and message, and its worksheet, or none for a room that could not be run (a
// cell its entry refuses).
struct ReportRoom {
    std::string_view name;
    std::string_view source;
    const Worksheet* worksheet = nullptr;
    std::string_view status;  // "done", "break", "error"
    std::string_view message;
};

// The house row below the rooms' table: the exact total of the rooms computed, none where it
// overflowed (told in the message).
struct ReportHouse {
    std::optional<Single> totalBtuPerHour;
    Single tonnage, kilowatts;
    std::size_t computed = 0, failed = 0;
    std::string_view message;
};

std::string reportHtml(const ReportContext& context, std::span<const ReportRoom> rooms,
                       const std::optional<ReportHouse>& house);

// The page's result link for a run: every line it took, each URI-encoded as a URI component
// and ended by a comma, and "&end=break" after a break.
std::string resultLink(std::string_view base, const Worksheet& worksheet);

// Whether `url` may stand before a result link's fragment: an http or https address.
bool isLinkBase(std::string_view url);

// The day of a time in seconds since 1970 (UTC), as "YYYY-MM-DD".
std::string isoDate(long long secondsSinceEpoch);

}  // namespace brisalven

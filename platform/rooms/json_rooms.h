#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rooms/csv_reader.h"

namespace brisalven {

// The columns a JSON document's room is read into, as a CSV of rooms names them: the room's
// name, the status and message of a --rooms record, the worksheet's numbers by their keys
// (each entry's cell holding the answer as typed) and its end.
std::vector<std::string_view> jsonRoomColumns();

// The rooms of JSON text, as records of jsonRoomColumns(): first a header record of those
// names, then one record a document. A document is one line (JSON Lines, as --rooms
// --output=json writes them), or, from a line that is "{" alone to one that is "}" alone, one
// indented document (a worksheet as --output=json writes it). A document is a worksheet (its
// `answers`, by key, as typed), a --rooms record (its `room` and its `worksheet`, or the
// house row with the status "total"), or a flat record of --columns (its answers as members).
// Parsed by nlohmann-json; numbers keep their text. Takes bytes in pieces of any size, as CsvParser
// does, and never holds more than one document.
class JsonRoomsParser {
  public:
    // The names of the extra top-level strings to read too, as columns after the others.
    explicit JsonRoomsParser(std::vector<std::string> carried = {});
    CsvFed feed(std::string_view input, CsvRecord& record);
    bool finish(CsvRecord& record);

  private:
    // Takes the line in `line_`; true when it ended a document, now in `record`.
    bool takeLine(CsvRecord& record);
    void readDocument(std::string_view text, std::size_t line, CsvRecord& record);
    void header(CsvRecord& record);

    std::vector<std::string> carried_;
    bool headerGiven_ = false;
    bool finished_ = false;
    std::string line_;          // the line being read, its line end left out
    bool lineTooLong_ = false;  // past the limit: the rest is only followed to its end
    bool afterCarriageReturn_ = false;
    bool atStart_ = true;         // a byte order mark may come
    std::size_t lineNumber_ = 1;  // of the line being read
    std::string document_;        // the lines of an indented document so far
    std::size_t documentLine_ = 0;
    bool inDocument_ = false;
    std::vector<std::string> texts_;
    std::string raw_;  // the last document's text, the record's `raw`
};

}  // namespace brisalven

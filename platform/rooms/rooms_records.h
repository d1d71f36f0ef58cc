/*
 * Turns each finished room of a batch, and the house at the end, into text in the chosen format
 * and passes it to an Output. A Records is used in order: its carried names are set, header() runs
 * once, room() runs for each room, and house() closes the batch. CSV, JSON and worksheet records
 * are appended straight to the Output's pending text, while HTML rooms are kept and rendered
 * together by house(). With a choice of columns, CSV and JSON rooms take a separate path through
 * chosenRoom, which shares its column numbering with rooms_columns.h.
 */
#pragma once

// A batch's records in each format: a room's (CSV, JSON Lines, worksheet, or kept for the
// report), the CSV header, and the house row.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/utf8.h"
#include "estimator/json_text.h"
#include "estimator/report_html.h"
#include "estimator/text_formats.h"
#include "estimator/visible_text.h"
#include "estimator/worksheet.h"
#include "number/format_number.h"
#include "platform/rooms/rooms_columns.h"
#include "platform/rooms/rooms_output.h"
#include "platform/rooms/rooms_run.h"

namespace brisalven {

// One room's run and what becomes of it.
struct Room {
    // The name and the carried cells are views, so the text behind them must last until
    // Records::room returns. The HTML format needs the name later and therefore copies it.
    std::string_view name;
    std::vector<std::string_view> carried;  // the cells of --carry's columns
    bool done = false;
    bool differs = false;  // --check: a value the file holds is not the one computed
    std::string message;
    Worksheet worksheet;
};

// A number and the comma after it.
inline void appendNumber(std::string& text, Single value) {
    // formatNumberInto returns the end of what it wrote, and the comma goes there. The number must
    // therefore leave at least one place of the buffer free.
    char number[NumberTextRoom];
    char* const end = formatNumberInto(value, number, NumberSpelling::Machine);
    *end = ',';
    text.append(number, end + 1);
}

// Where a terminal shows JSON: the bidirectional overrides escaped too (a string's own
// characters, so the same string). Outside strings, valid JSON holds none.
inline void escapeBidirectionalInJson(std::string& text, std::size_t from) {
    for (std::size_t at = text.find('\xE2', from); at != std::string::npos;
         at = text.find('\xE2', at + 1)) {
        if (at + 2 >= text.size()) break;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data() + at);
        const Utf8Character character = decodeUtf8(bytes, 3);
        if (character.kind != Utf8Character::Kind::Complete || !actsOnTerminal(character.codePoint))
            continue;
        constexpr char Digits[] = "0123456789abcdef";
        std::string escape = "\\u";
        for (int shift = 12; shift >= 0; shift -= 4)
            escape += Digits[(character.codePoint >> shift) & 0xF];
        text.replace(at, 3, escape);
    }
}

// The records of each format.
class Records {
  public:
    // `terminal`: the output is shown on a terminal, where no control read from the file may
    // reach it as one.
    // `chosen`: the columns written, all where there is none.
    Records(OutputFormat format, Output& output, bool terminal, const ReportContext& report,
            const RoomsColumns* chosen)
        : format_(format == OutputFormat::Transcript ? OutputFormat::Csv : format),
          output_(output),
          terminal_(terminal),
          report_(report),
          chosen_(chosen) {
        // Every column chosen is the whole record, as without a choice.
        if (chosen != nullptr && std::find(chosen->begin(), chosen->end(), false) == chosen->end())
            chosen_ = nullptr;
        // Listed once here so that chosenRoom need not test every flag for every room. Since the
        // list is in ascending order, CSV cells come out in the same order as chosenHeader's
        // names.
        if (chosen_ != nullptr) {
            for (std::size_t column = 0; column < RoomsColumnCount; ++column)
                if ((*chosen_)[column]) chosenColumns_.push_back(column);
        }
    }

    // The columns of --carry, after the room's name in every record.
    std::vector<std::string> carried;

    // Only CSV has a header. The carried names must be set before this call, as they go in right
    // after "room", where room() puts their cells.
    void header() {
        if (format_ != OutputFormat::Csv) return;
        if (chosen_ != nullptr) return chosenHeader();
        std::string line;
        for (const std::string_view name : LeadingColumns) {
            line += name;
            line += ',';
            if (name != "room") continue;
            for (const std::string& extra : carried) {
                appendCsvField(line, extra);
                line += ',';
            }
        }
        for (std::size_t i = 0; i < RepeatedFirst; ++i) {
            line += WorksheetKeys[i];
            line += ',';
        }
        line += "end.status,end.kind,end.message\r\n";
        // One more than the commas of the line; house() uses it to work out how many commas its
        // row needs.
        columns_ = 1;
        for (const char c : line) columns_ += c == ',' ? 1 : 0;
        output_.add(line);
    }

    void room(const Room& room, std::size_t line, std::string_view file) {
        const Worksheet& w = room.worksheet;
        // The record is built in place, behind records that may still be waiting. It has to be
        // whole before added() is called, because that may write the pending text or hand it to
        // the sink.
        std::string& text = output_.pending();
        if (chosen_ != nullptr && format_ != OutputFormat::Worksheet) {
            chosenRoom(text, room, line);
            return output_.added();
        }
        switch (format_) {
            case OutputFormat::Transcript:  // not a batch's: made Csv when the records start
            case OutputFormat::Csv: {
                appendShownCell(text, room.name);
                text += ',';
                for (const std::string_view cell : room.carried) {
                    appendShownCell(text, cell);
                    text += ',';
                }
                // A room that is not done leaves the three results empty, but its worksheet
                // columns are still written below, so the row keeps its full width.
                if (room.done) {
                    appendNumber(text, w.estimate.totalBtuPerHour);
                    appendNumber(text, w.tonnage);
                    appendNumber(text, w.kilowatts);
                } else {
                    text += ",,,";
                }
                // differs is tested first and so hides done in the status; the numbers above
                // depend on done alone.
                text += room.differs ? "differs," : room.done ? "done," : "error,";
                appendCsvField(text, room.message);
                text += ',';
                appendWorksheetCsvRow(text, w, RepeatedFirst);
                break;
            }
            case OutputFormat::Json: {
                // Text before this point belongs to earlier records, so the escaping below starts
                // here and does not go over them again.
                const std::size_t start = text.size();
                text += "{\"room\":";
                appendJsonText(text, room.name);
                // Names and cells are paired by index: room.carried must hold at least as many
                // cells as carried has names, in the same order.
                for (std::size_t i = 0; i < carried.size(); ++i) {
                    text += ',';
                    appendJsonText(text, carried[i]);
                    text += ':';
                    appendJsonText(text, room.carried[i]);
                }
                text += ",\"line\":" + std::to_string(line);
                text += room.differs ? ",\"status\":\"differs\""
                        : room.done  ? ",\"status\":\"done\""
                                     : ",\"status\":\"error\"";
                text += ",\"message\":";
                if (room.message.empty()) {
                    text += "null";
                } else {
                    appendJsonText(text, room.message);
                }
                text += ",\"worksheet\":";
                appendWorksheetJsonLine(text, w);
                text += "}\n";
                if (terminal_) escapeBidirectionalInJson(text, start);
                break;
            }
            case OutputFormat::Worksheet:
                text += "ROOM ";
                if (room.name.empty()) {
                    text += "(no name)";
                } else {
                    appendVisibleText(text, room.name);
                }
                text += ", ";
                text += file;
                text += " line ";
                text += std::to_string(line);
                text += '\n';
                for (std::size_t i = 0; i < carried.size(); ++i) {
                    text += carried[i];
                    text += ": ";
                    appendVisibleText(text, room.carried[i]);
                    text += '\n';
                }
                if (!room.message.empty()) {
                    text += room.message;
                    text += '\n';
                }
                appendWorksheetText(text, w);
                text += "\n";
                break;
            case OutputFormat::Html:
                // Nothing is appended here, hence the return without added(). The room is copied
                // because the report can be made only once the house's total is known, in house().
                kept_.push_back({std::string(room.name),
                                 std::string(file) + " line " + std::to_string(line), room.message,
                                 w, room.done});
                return;
        }
        output_.added();
    }

    void house(std::size_t computed, std::size_t failed, std::optional<Single> total,
               const std::string& message) {
        RunRecord record;
        // Without a total the record keeps its default, and the tonnage and kilowatts made from it
        // mean nothing. That is why each format looks at total before it prints them.
        if (total) record.estimate.totalBtuPerHour = *total;
        const Worksheet w = makeWorksheet(std::move(record));  // its tonnage and kilowatts
        std::string text;
        // The choice of columns shapes the house row in CSV only; the JSON house record has the
        // same members with or without it.
        if (chosen_ != nullptr && format_ == OutputFormat::Csv)
            return output_.add(chosenHouse(total, w, message));
        switch (format_) {
            case OutputFormat::Transcript:
            case OutputFormat::Csv:
                // The room's cell is empty and so is each carried one. Behind the message comes
                // one comma for each remaining column: with nothing carried, columns_ is
                // RepeatedFirst + 9, and taking off the 6 leading columns leaves RepeatedFirst +
                // 3. header() must have run before, or columns_ is still 0 and the unsigned
                // subtraction wraps to a huge count.
                text = ",";
                text += std::string(carried.size(), ',');
                text += total ? machineNumber(*total) + "," + machineNumber(w.tonnage) + "," +
                                    machineNumber(w.kilowatts) + ","
                              : ",,,";
                text += "total," + csvField(message);
                // The worksheet's columns left empty.
                text +=
                    std::string(columns_ - LeadingColumns.size() - carried.size(), ',') + "\r\n";
                break;
            case OutputFormat::Json:
                text = "{\"room\":null";
                for (const std::string& extra : carried) {
                    text += ',';
                    appendJsonText(text, extra);
                    text += ":null";
                }
                text += ",\"line\":null,\"status\":\"total\",\"message\":";
                if (message.empty()) {
                    text += "null";
                } else {
                    appendJsonText(text, message);
                }
                text += ",\"rooms\":" + std::to_string(computed) +
                        ",\"failedRooms\":" + std::to_string(failed);
                // Without a total the three members are left out altogether, not written as null;
                // the message and the two counts are there in either case.
                if (total) {
                    text += ",\"totalBtuPerHour\":" + machineNumber(*total) +
                            ",\"tonnage\":" + machineNumber(w.tonnage) +
                            ",\"kilowatts\":" + machineNumber(w.kilowatts);
                }
                text += "}\n";
                break;
            case OutputFormat::Worksheet:
                text = "HOUSE: " + std::to_string(computed) + " rooms computed, " +
                       std::to_string(failed) + " failed\n";
                if (!message.empty()) text += message + "\n";
                if (total) {
                    text +=
                        "Total B.T.U. per hour of the rooms computed: " + machineNumber(*total) +
                        "\n";
                    text += "Tonnage: total / 12000: " + machineNumber(w.tonnage) + "\n";
                    text += "Kilowatts: total / 3410: " + machineNumber(w.kilowatts) + "\n";
                }
                break;
            case OutputFormat::Html:
                text = report(computed, failed, total, w, message);
                break;
        }
        output_.add(text);
    }

  private:
    // A cell of the file in a CSV record: its controls made visible on a terminal, otherwise
    // the cell itself, not copied first.
    void appendShownCell(std::string& text, std::string_view cell) const {
        if (terminal_) return appendCsvField(text, visibleText(cell));
        appendCsvField(text, cell);
    }

    // A room as the report shows it: a failed cell's room was not run, an Overflow's was, up
    // to the failing step.
    struct KeptRoom {
        std::string name, source, message;
        Worksheet worksheet;
        bool done = false;
    };

    std::string report(std::size_t computed, std::size_t failed, std::optional<Single> total,
                       const Worksheet& house, const std::string& message) const {
        std::vector<ReportRoom> rooms;
        rooms.reserve(kept_.size());
        for (const KeptRoom& kept : kept_) {
            // A room that ended in an error got far enough to have a worksheet worth showing,
            // while any other failed room gets a null pointer. The pointers lead into kept_, which
            // must not grow or be cleared until reportHtml has returned.
            const bool ran = kept.done || kept.worksheet.end.kind == EndKind::Error;
            rooms.push_back({kept.name, kept.source, ran ? &kept.worksheet : nullptr,
                             kept.done ? "done" : "error", kept.message});
        }
        return reportHtml(
            report_, rooms,
            ReportHouse{total, house.tonnage, house.kilowatts, computed, failed, message});
    }

    void chosenHeader() {
        std::string line;
        for (std::size_t column = 0; column < RoomsColumnCount; ++column) {
            if (!(*chosen_)[column]) continue;
            // An empty line means that no name has been written yet, which holds because column
            // names are not empty. chosenRoom needs a flag instead, since its first cell can be
            // empty.
            if (!line.empty()) line += ',';
            line += RoomsColumnNames[column];
        }
        output_.add(line + "\r\n");
    }

    // The chosen columns of a room, and only their numbers formatted. In JSON, members named
    // as the columns, after the room's line.
    void chosenRoom(std::string& text, const Room& room, std::size_t line) {
        const Worksheet& w = room.worksheet;
        const bool json = format_ == OutputFormat::Json;
        const std::size_t start = text.size();
        // The line number is in every JSON record, chosen or not, so each later member can start
        // with a comma. Choosing room and tonnage gives {"room":"Den","line":4,"tonnage":1.5} in
        // JSON and Den,1.5 in CSV.
        if (json) {
            text += '{';
            if ((*chosen_)[0]) {
                text += "\"room\":";
                appendJsonText(text, room.name);
                text += ',';
            }
            text += "\"line\":";
            text += std::to_string(line);
        }
        // Filled when the first worksheet number is met, so a choice without any does not pay for
        // collecting them.
        std::optional<std::array<Single, WorksheetFieldCount>> values;
        bool first = true;
        for (const std::size_t column : chosenColumns_) {
            if (json && column == 0) continue;  // the room, written before the line
            if (json || !first) text += ',';
            first = false;
            if (json) {
                appendJsonText(text, RoomsColumnNames[column]);
                text += ':';
            }
            const auto number = [&](Single value) {
                char digits[NumberTextRoom];
                text.append(digits, formatNumberInto(value, digits, NumberSpelling::Machine));
            };
            const auto words = [&](std::string_view value) {
                if (json) {
                    appendJsonText(text, value);
                } else {
                    appendCsvField(text, value);
                }
            };
            // A value not shown is null in JSON and an empty cell in CSV, where only the comma
            // before it marks its place.
            const auto orNull = [&](bool shown, std::string_view value) {
                if (shown) return words(value);
                if (json) text += "null";
            };
            // The case numbers are places in RoomsColumnNames: 0 to 5 follow the order of
            // LeadingColumns. A change to that array has to be made here and in chosenHouse as
            // well.
            switch (column) {
                case 0:
                    if (terminal_) {
                        words(visibleText(room.name));
                    } else {
                        words(room.name);
                    }
                    break;
                case 1:
                case 2:
                case 3: {
                    const Single results[] = {w.estimate.totalBtuPerHour, w.tonnage, w.kilowatts};
                    if (room.done) {
                        number(results[column - 1]);
                    } else if (json) {
                        text += "null";
                    }
                    break;
                }
                case 4:
                    words(room.differs ? "differs" : room.done ? "done" : "error");
                    break;
                case 5:
                    orNull(!room.message.empty(), room.message);
                    break;
                case EndStatusColumn:
                    text += std::to_string(w.end.status);
                    break;
                case EndStatusColumn + 1:
                    words(endKindName(w.end.kind));
                    break;
                case EndStatusColumn + 2:
                    // As the worksheet's own: none when the run was done.
                    orNull(w.end.kind != EndKind::Done || !json, w.end.message);
                    break;
                // What is left are the worksheet's own numbers, from column 6 up to
                // EndStatusColumn. Column 6 is value 0, column 7 value 1, and so on; this plain
                // offset works because the keys that the leading columns repeat are the last ones.
                default:
                    if (!values) values = worksheetValues(w);
                    number((*values)[column - FirstWorksheetColumn]);
            }
        }
        if (json) {
            text += "}\n";
            if (terminal_) escapeBidirectionalInJson(text, start);
        } else {
            text += "\r\n";
        }
    }

    // Only columns 1 to 5 can hold anything; the others keep their comma and stay empty, so the
    // row matches chosenHeader. With room, tonnage and status chosen and a tonnage of 2, the row
    // is ",2,total". Without a total the numbers are left empty.
    std::string chosenHouse(std::optional<Single> total, const Worksheet& w,
                            const std::string& message) {
        std::string text;
        bool first = true;
        for (std::size_t column = 0; column < RoomsColumnCount; ++column) {
            if (!(*chosen_)[column]) continue;
            if (!first) text += ',';
            first = false;
            const Single results[] = {total.value_or(Single{}), w.tonnage, w.kilowatts};
            if (column >= 1 && column <= 3 && total) text += machineNumber(results[column - 1]);
            if (column == 4) text += "total";
            if (column == 5) appendCsvField(text, message);
        }
        return text + "\r\n";
    }

    // Not Transcript, which the constructor turns into Csv; the Transcript labels in the switches
    // share the Csv code.
    OutputFormat format_;
    // This, report_ and chosen_ refer to the caller's objects, which must outlive the Records.
    Output& output_;
    bool terminal_;
    const ReportContext& report_;
    std::vector<KeptRoom> kept_;
    // Null when all columns are written, whether no choice was made or the choice named every one
    // of them.
    const RoomsColumns* chosen_;
    std::vector<std::size_t> chosenColumns_;  // the places of the columns chosen, in order
    std::size_t columns_ = 0;
};

}  // namespace brisalven

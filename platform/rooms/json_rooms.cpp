/*
 * Turns lines of text into table records, one for each JSON document, behind a header record that
 * is given before any input is taken. feed cuts the input into lines, takeLine either joins the
 * lines of an indented document or takes a line as a document of its own, and readDocument has
 * Leaves flatten the document into dotted paths, which it sorts into a fixed row of columns.
 * finish has to be called after the last feed, until it returns false, since a last line without a
 * line end or an unclosed document is still held. Cells and raw bytes are views of the parser's
 * own strings, which the next document read overwrites.
 */
#include "platform/rooms/json_rooms.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "estimator/worksheet_record.h"

namespace brisalven {

namespace {

// Far beyond a worksheet (some 5 KB indented), and a bound on what one document holds.
constexpr std::size_t MaxDocumentBytes = std::size_t{1} << 20;

// The row's fixed order: these three, the worksheet's keys, the end keys, then the carried strings
// from ColumnCount on. jsonRoomColumns names the columns in the same order, so the two must change
// together.
constexpr std::size_t NameColumn = 0;
constexpr std::size_t StatusColumn = 1;
constexpr std::size_t MessageColumn = 2;
constexpr std::size_t FirstKeyColumn = 3;
// Paths as Leaves spells them: a nested "end" object with a "status" and a flat member named
// "end.status" both come out as "end.status", so one comparison serves both layouts.
constexpr std::array<std::string_view, 3> EndKeys{"end.status", "end.kind", "end.message"};
constexpr std::size_t ColumnCount = FirstKeyColumn + WorksheetFieldCount + EndKeys.size();

// One value of a document: its path of keys joined by dots (array items by their index), and
// its text: a string's own, a number's as the file spells it.
struct Leaf {
    std::string path;
    std::string text;
    bool null = false;
};

// Flattens a document with nlohmann-json's SAX events, which hand each number's text over.
class Leaves {
  public:
    using json = nlohmann::json;
    std::vector<Leaf> leaves;
    std::vector<std::string> containers;  // the paths of the objects and arrays
    // Stays false for a document that is a bare value or an array, which readDocument then refuses
    // as no room.
    bool rootIsObject = false;
    std::size_t errorAt = 0;
    std::string error;

    bool null() { return add({}, true); }
    bool boolean(bool value) { return add(value ? "true" : "false"); }
    bool number_integer(json::number_integer_t value) { return add(std::to_string(value)); }
    bool number_unsigned(json::number_unsigned_t value) { return add(std::to_string(value)); }
    // Takes the number's spelling, not its value: 12.50 stays "12.50", where a conversion from the
    // double could change the digits.
    bool number_float(json::number_float_t, const json::string_t& text) { return add(text); }
    bool string(json::string_t& value) { return add(std::move(value)); }
    bool binary(json::binary_t&) { return add({}); }
    bool start_object(std::size_t) { return open(false); }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(true); }
    bool end_array() { return close(); }
    bool key(json::string_t& name) {
        frames_.back().key = std::move(name);
        return true;
    }
    // Returning false ends the parse. The leaves gathered up to then remain, so the caller has to
    // look at `error` before it uses them.
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& ex) {
        errorAt = position;
        // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ...":
        // the reason only, the place is told as the file's.
        const std::string_view what = ex.what();
        const std::size_t column = what.find("column ");
        const std::size_t reason = what.find(": ", column == std::string_view::npos ? 0 : column);
        error = std::string(reason == std::string_view::npos ? what : what.substr(reason + 2));
        return false;
    }

  private:
    // One open object or array: an object's current key, or the index of the array item being
    // read.
    struct Frame {
        bool array = false;
        std::size_t items = 0;
        std::string key;
    };
    // Joins the current step of each open frame: in {"answers":[{"key":"x"}]} the "x" is read with
    // the frames "answers", 0 and "key", which gives "answers.0.key".
    std::string pathHere() {
        std::string path;
        for (Frame& frame : frames_) {
            if (!path.empty()) path += '.';
            path += frame.array ? std::to_string(frame.items) : frame.key;
        }
        return path;
    }
    bool add(std::string text, bool isNull = false) {
        leaves.push_back({pathHere(), std::move(text), isNull});
        // Counted after the path is made, so that the first item of an array is 0.
        if (!frames_.empty() && frames_.back().array) ++frames_.back().items;
        return true;
    }
    // The path is taken before the new frame is pushed, as it ends in the parent's key or index.
    // The root gets no entry in `containers`, so an empty list there means an object with nothing
    // nested in it.
    bool open(bool array) {
        if (frames_.empty() && containers.empty()) rootIsObject = !array;
        if (!frames_.empty()) containers.push_back(pathHere());
        frames_.push_back({array, 0, {}});
        return true;
    }
    bool close() {
        frames_.pop_back();
        // The object or array just closed was itself an item of the array around it, so the next
        // item gets the next index.
        if (!frames_.empty() && frames_.back().array) ++frames_.back().items;
        return true;
    }
    std::vector<Frame> frames_;
};

std::optional<std::size_t> entryKeyed(std::string_view key) {
    for (std::size_t entry = 0; entry < EntryCount; ++entry)
        if (Entries[entry].key == key) return entry;
    return std::nullopt;
}

// The key must be one of WorksheetKeys: for another one the search runs to the end and the result
// is the column just past them, which belongs to something else.
std::size_t columnOfKey(std::string_view key) {
    const auto* at = std::find(WorksheetKeys.begin(), WorksheetKeys.end(), key);
    return FirstKeyColumn + static_cast<std::size_t>(at - WorksheetKeys.begin());
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::vector<std::string_view> jsonRoomColumns() {
    std::vector<std::string_view> columns{"room", "status", "message"};
    columns.insert(columns.end(), WorksheetKeys.begin(), WorksheetKeys.end());
    columns.insert(columns.end(), EndKeys.begin(), EndKeys.end());
    return columns;
}

JsonRoomsParser::JsonRoomsParser(std::vector<std::string> carried) : carried_(std::move(carried)) {}

// The carried names are handed over as views into carried_, so its strings must stay as they are
// while the header is in use.
void JsonRoomsParser::header(CsvRecord& record) {
    headerGiven_ = true;
    record = CsvRecord{};
    record.line = 1;
    record.cells = jsonRoomColumns();
    for (const std::string& name : carried_) record.cells.push_back(name);
}

// The header takes no bytes, so the caller has to offer the same input again. Later calls stop
// right after the line end that completed a record, and the rest of the input is likewise the
// caller's to pass in again.
CsvFed JsonRoomsParser::feed(std::string_view input, CsvRecord& record) {
    if (!headerGiven_) {
        header(record);
        return {0, true};
    }
    std::size_t at = 0;
    while (at < input.size()) {
        const char c = input[at++];
        // The LF of a CRLF may come in a later call, since the CR already ended the line. Without
        // this flag it would count as an empty line and put every later line number one too high.
        if (afterCarriageReturn_) {
            afterCarriageReturn_ = false;
            if (c == '\n') continue;
        }
        if (c == '\r' || c == '\n') {
            afterCarriageReturn_ = c == '\r';
            const bool ready = takeLine(record);
            // Raised only after takeLine, which reads it as the number of the line that just
            // ended.
            ++lineNumber_;
            if (ready) return {at, true};
            continue;
        }
        if (line_.size() + document_.size() >= MaxDocumentBytes) {
            lineTooLong_ = true;
            continue;
        }
        line_ += c;
    }
    return {at, false};
}

bool JsonRoomsParser::finish(CsvRecord& record) {
    if (!headerGiven_) {
        header(record);
        return true;
    }
    if (finished_) return false;
    // Set before the last line is taken, because that line may give a record, and the call after
    // it must then return false.
    finished_ = true;
    // A last line without a line end. If it only adds to an indented document, takeLine has
    // appended it by the time the document is read below.
    if (!line_.empty() && takeLine(record)) return true;
    if (!inDocument_) return false;
    // An indented document never closed: what it holds is read, and its fault told.
    inDocument_ = false;
    readDocument(document_, documentLine_, record);
    return true;
}

// Takes the line held in line_ and returns true when it completed a record, faulty or not.
// Documents are told apart by layout, not by counting braces, so a brace within a string does no
// harm, but an inner "}" at the very start of a line would end the document early.
bool JsonRoomsParser::takeLine(CsvRecord& record) {
    std::string line;
    line.swap(line_);
    // Only the file's first line may lose a byte order mark; with it left on, a lone "{" there
    // would not be recognised as an opening.
    if (atStart_ && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    atStart_ = false;
    const bool tooLong = std::exchange(lineTooLong_, false);
    const std::string_view text = trimmed(line);
    // An indented document's own braces stand at the start of their lines, its inner ones
    // further in.
    const bool atLineStart = !line.empty() && !isBlank(line.front());
    if (inDocument_) {
        // The lines are joined by LF whatever ended them in the file, blank ones included, so that
        // counting LFs in the document gives the file's line numbers.
        document_ += line;
        document_ += '\n';
        if (text != "}" || !atLineStart) return false;
        inDocument_ = false;
        if (tooLong || document_.size() >= MaxDocumentBytes) {
            record = CsvRecord{};
            record.line = documentLine_;
            record.fault = CsvFault::DocumentTooLong;
            record.faultPlace = {documentLine_, 1};
        } else {
            readDocument(document_, documentLine_, record);
        }
        document_.clear();
        return true;
    }
    if (text.empty() && !tooLong) return false;
    // Only a brace alone at the start of its line opens an indented document. Other text, such as
    // {"room":"A"} or a stray "}", is read as a whole document on one line.
    if (text == "{" && atLineStart) {
        inDocument_ = true;
        documentLine_ = lineNumber_;
        document_ = line + "\n";
        return false;
    }
    // This line is a document by itself whose bytes past the limit were dropped, so it is reported
    // without being parsed.
    if (tooLong) {
        record = CsvRecord{};
        record.line = lineNumber_;
        record.fault = CsvFault::DocumentTooLong;
        record.faultPlace = {lineNumber_, 1};
        return true;
    }
    // The untrimmed line is passed on, so that a fault's column counts the leading blanks too.
    readDocument(line, lineNumber_, record);
    return true;
}

// Fills `record` from one document that starts on line `line`. A faulty document still gets its
// full width of cells, empty where nothing was read.
void JsonRoomsParser::readDocument(std::string_view document, std::size_t line, CsvRecord& record) {
    // The record's bytes, which outlive the line or the document they were read into.
    raw_.assign(document);
    const std::string_view text = raw_;
    record = CsvRecord{};
    record.line = line;
    texts_.assign(ColumnCount + carried_.size(), {});
    record.unheld.assign(texts_.size(), true);
    const auto faulted = [&](CsvFault fault, std::size_t offset, std::string detail) {
        record.fault = fault;
        record.faultPlace = {line, 1};
        for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
            if (text[i] == '\n') {
                ++record.faultPlace.line;
                record.faultPlace.column = 1;
            } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
                ++record.faultPlace.column;
            }
        }
        record.detail = std::move(detail);
    };
    Leaves leaves;
    nlohmann::json::sax_parse(text, &leaves);
    if (!leaves.error.empty()) {
        // The parser's position counts the bytes read, the offending one included, so one less is
        // that byte's offset.
        faulted(CsvFault::NotJson, leaves.errorAt > 0 ? leaves.errorAt - 1 : 0, leaves.error);
    } else if (!leaves.rootIsObject) {
        faulted(CsvFault::NotARoom, 0, "");
    } else {
        // A --rooms record holds its worksheet in "worksheet"; a worksheet is the document.
        const bool inRecord = std::find(leaves.containers.begin(), leaves.containers.end(),
                                        "worksheet") != leaves.containers.end();
        const std::string prefix = inRecord ? "worksheet." : "";
        // The dotted path of the answers: "worksheet.answers" in a record, "answers" in a plain
        // worksheet.
        const std::string answersPath = prefix + "answers";
        // A record of --columns is one flat object: its answers are members of their own,
        // by key, as the CSV's cells are.
        const bool flat = leaves.containers.empty();
        // Set once a flat document names an entry, even with a null; it then stands in for the
        // missing "answers" array.
        bool flatAnswers = false;
        // Set by a status of "total", which needs no answers. Leaves come in document order, so it
        // affects only those after the status.
        bool house = false;
        struct Answer {
            std::string key;
            std::optional<std::string> typed;
            bool refused = false;  // a line the entry asked again after: no answer
            std::string value;
        };
        // Gathered by item number first and judged after the loop, because an item's members may
        // come in any order.
        std::vector<Answer> answers;
        for (Leaf& leaf : leaves.leaves) {
            const std::string_view path = leaf.path;
            if (path == "room" || path == "status" || path == "message") {
                const std::size_t column = path == "room"     ? NameColumn
                                           : path == "status" ? StatusColumn
                                                              : MessageColumn;
                if (!leaf.null) texts_[column] = leaf.text;
                house = house || (path == "status" && leaf.text == "total");
                continue;
            }
            if (path.starts_with(answersPath + ".")) {
                // answers.N.key and answers.N.typed
                const std::string_view item = path.substr(answersPath.size() + 1);
                const std::size_t dot = item.find('.');
                if (dot == std::string_view::npos) continue;
                // The whole text before the dot has to be a number: "2.typed" gives 2, while
                // "2a.typed" stops at the a and is passed over.
                std::size_t index = 0;
                const auto [end, fault] = std::from_chars(item.data(), item.data() + dot, index);
                if (fault != std::errc{} || end != item.data() + dot || index > EntryCount) {
                    continue;
                }
                if (answers.size() <= index) answers.resize(index + 1);
                const std::string_view field = item.substr(dot + 1);
                if (field == "key") answers[index].key = leaf.text;
                // An empty typed line still counts as given; the value is used only where the item
                // has no "typed" member at all.
                if (field == "typed") answers[index].typed = leaf.text;
                if (field == "value") answers[index].value = leaf.text;
                if (field == "refused") answers[index].refused = true;
                continue;
            }
            const std::string_view key =
                inRecord && path.starts_with(prefix) ? path.substr(prefix.size()) : path;
            // An unchanged length means that the prefix was not cut off, so the leaf lies outside
            // the worksheet: "worksheet.end.kind" shrinks from 18 characters to 8, a record's own
            // "end.kind" does not. Such a leaf can only fill a carried column, and so is never
            // mistaken for the worksheet's.
            if (inRecord && key.size() == path.size() && !house) {
                for (std::size_t c = 0; c < carried_.size(); ++c)
                    if (path == carried_[c] && !leaf.null) texts_[ColumnCount + c] = leaf.text;
                continue;
            }
            // A null counts as held: the column is no longer marked unheld, though its text stays
            // empty.
            const auto hold = [&](std::size_t column) {
                record.unheld[column] = false;
                if (!leaf.null) texts_[column] = leaf.text;
            };
            for (std::size_t e = 0; e < EndKeys.size(); ++e)
                if (key == EndKeys[e]) hold(FirstKeyColumn + WorksheetFieldCount + e);
            const bool known =
                std::find(WorksheetKeys.begin(), WorksheetKeys.end(), key) != WorksheetKeys.end();
            // Being known is what columnOfKey relies on. Keys of entries are left out, as their
            // columns are filled from the answers or by the flat case that follows.
            if (known && !entryKeyed(key)) hold(columnOfKey(key));
            if (flat && entryKeyed(key)) {
                flatAnswers = true;
                if (!leaf.null) texts_[columnOfKey(key)] = leaf.text;
            }
            if (!inRecord && !house)
                for (std::size_t c = 0; c < carried_.size(); ++c)
                    if (path == carried_[c] && !leaf.null) texts_[ColumnCount + c] = leaf.text;
        }
        // An empty "answers" array is enough here, since it is listed as a container even without
        // leaves.
        const bool hasAnswers = std::find(leaves.containers.begin(), leaves.containers.end(),
                                          answersPath) != leaves.containers.end();
        // Guards against an entry answered twice. An entry without an answer is no fault: its cell
        // stays empty.
        std::array<bool, EntryCount> answered{};
        if (!house && !hasAnswers && !flatAnswers)
            faulted(CsvFault::NotARoom, 0, flat ? "it holds none of the answers" : "");
        for (std::size_t item = 0; item < answers.size() && record.fault == CsvFault::None;
             ++item) {
            // Skipped before the duplicate check, so a refused line followed by an accepted one
            // for the same entry is not "answered twice".
            if (answers[item].refused) continue;
            const std::string& key = answers[item].key;
            const std::optional<std::size_t> entry = entryKeyed(key);
            if (!entry) {
                faulted(CsvFault::NotARoom, 0, "the answer \"" + key + "\" is no entry's");
            } else if (answered[*entry]) {
                faulted(CsvFault::NotARoom, 0, "\"" + key + "\" answered twice");
            } else {
                answered[*entry] = true;
                // The line as typed; a document written by hand may give the value only.
                texts_[columnOfKey(key)] = answers[item].typed.value_or(answers[item].value);
            }
        }
    }
    // Done last, because the cells are views of texts_ and a later assignment to one of its
    // strings could move the bytes they point to.
    record.cells.assign(texts_.begin(), texts_.end());
    record.raw = text;
}

}  // namespace brisalven

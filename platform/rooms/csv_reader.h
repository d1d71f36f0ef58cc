#pragma once

#include <signal.h>

#include <csignal>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brisalven {

// The most bytes a record may hold (its line end aside), a quoted cell's included.
inline constexpr std::size_t MaxRecordBytes = std::size_t{1} << 16;

// A place in the file: lines and columns count from 1, columns in characters (UTF-8).
struct CsvPlace {
    std::size_t line = 0;
    std::size_t column = 0;
};

enum class CsvFault {
    None,
    UnterminatedQuote,  // a quoted cell still open at the end of the file
    NulByte,
    RecordTooLong,  // more than MaxRecordBytes, the limit passed outside a quote
    QuoteTooLong,   // more than MaxRecordBytes, the limit passed inside a quoted cell
    // A file of JSON documents (JsonRoomsParser):
    NotJson,          // a document that does not parse
    NotARoom,         // one that holds no room: neither a worksheet nor a --rooms record
    DocumentTooLong,  // a document of more than a megabyte
};

std::string faultText(CsvFault fault);

// One record. Its views stay valid until the parser is called again.
struct CsvRecord {
    std::vector<std::string_view> cells;  // unquoted, doubled quotes made single
    std::size_t line = 0;                 // the line it starts on
    CsvFault fault = CsvFault::None;
    CsvPlace faultPlace;
    std::string detail;  // what the fault's text leaves to the record: ": " and it, or nothing
    // The place where cell `index` starts.
    CsvPlace placeOfCell(std::size_t index) const;

    // A JSON document's columns that it holds no value for (a CSV's record holds every one of
    // its header's): --check passes them over.
    std::vector<bool> unheld;

    std::string_view raw;                // the record's bytes in the file (up to the limit)
    std::vector<std::size_t> rawStarts;  // where each cell starts in `raw`
};

// What one call of CsvParser::feed did: the bytes it took, and whether a record is ready.
struct CsvFed {
    std::size_t taken = 0;
    bool record = false;
};

// RFC 4180 records from bytes handed over in pieces of any size, the same records however the
// bytes are cut: commas between cells, cells in double quotes where they hold commas, quotes or
// line ends; CRLF, LF or CR ends a record; a UTF-8 byte order mark at the start is skipped;
// empty lines are skipped. Lenient where a number entry judges the text anyway: a quote inside
// an unquoted cell, and text after a closing quote, stay part of the cell. No reads, no waits:
// the caller owns the input.
//
// A record with a fault is still handed over, so that the rows after it go on. After a NUL
// byte the record ends where it would have. A record that passes MaxRecordBytes keeps only the
// cells finished before the limit, and ends where its grammar ends it: text inside a quote is
// never a row, so a quote open at the limit is followed to its closing quote, however far (and
// to the end of the file where none comes). A quote never closed within the limit ends its
// record at the end of the line the quote started on, and the lines after it are read again.
class CsvParser {
  public:
    CsvParser();
    // Takes bytes of `input` until a record ends or the input is used up.
    CsvFed feed(std::string_view input, CsvRecord& record);
    // At the end of the input: the records still held, one a call; false when none is left.
    bool finish(CsvRecord& record);

  private:
    enum class State {
        FileStart,      // a byte order mark may come
        RecordStart,    // a line end here ends an empty line
        CellStart,      // a quote here opens a quoted cell
        Unquoted,       // in a cell without quotes, or after a quoted cell's closing quote
        Quoted,         // in a quoted cell
        QuoteInQuoted,  // a quote in a quoted cell: doubled, or its end
    };
    // Takes one byte; true when it ended a record, now in `record`.
    bool take(char c, CsvRecord& record);
    void keep(char c);
    void keepText(char c);
    void startCell();
    std::size_t takePlain(std::string_view input, std::size_t at);
    void passLimit();
    bool endRecord(CsvRecord& record, std::size_t rawEnd = std::string::npos);
    void reset();

    State state_ = State::FileStart;
    std::size_t bomMatched_ = 0;
    bool afterCarriageReturn_ = false;
    std::size_t line_ = 1;  // of the next byte
    std::size_t recordLine_ = 1;
    std::size_t recordBytes_ = 0;
    bool pastLimit_ = false;
    CsvFault fault_ = CsvFault::None;
    std::size_t faultOffset_ = 0;
    std::size_t quoteOffset_ = 0;  // of the quote that opened the quoted cell last opened
    bool cellQuoted_ = false;      // the cell being read opened with a quote
    std::string raw_;
    std::string text_;
    std::vector<std::size_t> rawStarts_;
    std::vector<std::size_t> textStarts_;
    std::string replay_;  // the lines after a quote never closed, read again
    std::size_t replayed_ = 0;
};

// What CsvReader::next found.
enum class CsvReadStep {
    Record,
    End,
    WouldWait,  // no record without waiting for input (wait())
};

// Whether --encoding can read `name` (the system's converter knows it).
bool encodingKnown(std::string_view name);

class JsonRoomsParser;

// Reads a file descriptor for a CsvParser, or for a JsonRoomsParser where the file's first
// character that is not blank is "{", holding no more of the file than one block of input
// (and a JSON document). The file's text is UTF-8, or UTF-16 where it starts with a byte order
// mark, or in the encoding given (by iconv); text that does not convert becomes U+FFFD.
class CsvReader {
  public:
    // `readBytes`: the most one read of the file asks for. `encoding`: empty for UTF-8.
    explicit CsvReader(int fd, std::string_view encoding = {},
                       std::size_t readBytes = std::size_t{1} << 16);
    // Reads the records of `text`, which must outlive the reader, as a file of those bytes:
    // it never waits and never fails.
    explicit CsvReader(std::string_view text);
    ~CsvReader();
    CsvReader(const CsvReader&) = delete;
    CsvReader& operator=(const CsvReader&) = delete;

    // The next record, or the end, or that none comes without a wait: it never blocks. A file
    // that another process left non-blocking is read all the same. Throws CsvReadFailed when
    // the file cannot be read, CsvReadStopped when a stop was asked for.
    CsvReadStep next(CsvRecord& record);
    // Waits until the file has input (or an end, or an error for the read to tell).
    void wait();
    // next() and wait() until a record or the end: true for a record.
    bool nextWaiting(CsvRecord& record);

    // Set by a signal handler, for one of `stopSignals`, when the reading is to stop: no read
    // is made after it (CsvReadStopped). The wait for input lets those signals in as it starts
    // (ppoll), so that one that comes just before the wait ends it too.
    const volatile std::sig_atomic_t* stopRequested = nullptr;
    sigset_t stopSignals{};
    // The extra top-level strings that a JSON file's documents are read with, as columns.
    std::vector<std::string> jsonCarried;

  private:
    void decode(bool atEnd);
    bool knowFormat();
    bool stopAsked() const { return stopRequested != nullptr && *stopRequested != 0; }

    int fd_;
    std::string_view textLeft_;  // what a reader over text has yet to take in
    std::size_t readBytes_;
    std::string encoding_;
    void* converter_ = nullptr;  // iconv_t, once the encoding is known
    bool decided_ = false;       // whether the file's encoding is known
    std::size_t unitBytes_ = 1;  // skipped where a character does not convert
    std::vector<char> block_;
    std::string undecoded_;  // bytes read, not yet converted
    std::string decoded_;    // UTF-8 for the parser
    std::size_t parsed_ = 0;
    bool atEnd_ = false;
    CsvParser parser_;
    bool formatKnown_ = false;
    std::unique_ptr<JsonRoomsParser> json_;  // for a JSON file
};

struct CsvReadFailed {
    int errorNumber = 0;
};

struct CsvReadStopped {};

}  // namespace brisalven

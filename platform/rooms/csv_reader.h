#pragma once

#include <signal.h>

#include <csignal>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brisalven {

// A place in the file: lines and columns count from 1, columns in characters (UTF-8).
struct CsvPlace {
    std::size_t line = 0;
    std::size_t column = 0;
};

enum class CsvFault {
    None,
    UnterminatedQuote,  // a quoted cell still open at the end of the file
    NulByte,
    RecordTooLong,  // more than CsvReader::MaxRecordBytes without a line end
    QuoteTooLong,   // a quoted cell still open after CsvReader::MaxRecordBytes
};

std::string_view faultText(CsvFault fault);

// One record. Its views stay valid until the next read.
struct CsvRecord {
    std::vector<std::string_view> cells;  // unquoted, doubled quotes made single
    std::size_t line = 0;                 // the line it starts on
    CsvFault fault = CsvFault::None;
    CsvPlace faultPlace;
    // The place where cell `index` starts.
    CsvPlace placeOfCell(std::size_t index) const;

    std::string_view raw;                // the record's bytes in the file
    std::vector<std::size_t> rawStarts;  // where each cell starts in `raw`
};

// Reads RFC 4180 records from a file descriptor, one at a time, holding no more of the file
// than the record being read and one block of input: commas between cells, cells in double
// quotes where they hold commas, quotes or line ends; CRLF, LF or CR ends a record; a byte
// order mark at the start is skipped; empty lines are skipped. Lenient where a number entry
// judges the text anyway: a quote inside an unquoted cell, and text after a closing quote,
// stay part of the cell. A record with a fault is still handed over, so that the rows after it
// go on: after a NUL byte, the record ends where it would have; a quote that is never closed
// (or a record too long) ends its record at the end of the line it started on.
class CsvReader {
  public:
    static constexpr std::size_t MaxRecordBytes = std::size_t{1} << 16;

    // `readBytes`: the most one read of the file asks for.
    explicit CsvReader(int fd, std::size_t readBytes = std::size_t{1} << 16);
    // Reads the records of `text`, which must outlive the reader, as a file of those bytes.
    explicit CsvReader(std::string_view text);

    // The next record; false at the end of the file. A file that another process left
    // non-blocking is waited on all the same. Throws CsvReadFailed when the file cannot be
    // read, CsvReadStopped as above.
    bool next(CsvRecord& record);
    // Called before each read of the file, which may block: the time to flush the output.
    void (*beforeRead)(void* context) = nullptr;
    void* beforeReadContext = nullptr;
    // Set by a signal handler, for one of `stopSignals`, when the reading is to stop: no read
    // is made after it (CsvReadStopped). The flag is looked at with those signals held back,
    // and the wait for input lets them in as it starts (ppoll), so that one that comes just
    // before the wait ends it too.
    const volatile std::sig_atomic_t* stopRequested = nullptr;
    sigset_t stopSignals{};

  private:
    enum class Parse { Done, NeedMore };
    Parse parse(CsvRecord& record);
    // Reads more after the bytes held; false at the end of the file.
    bool fill();
    void waitForInput();
    void skipPastLineEnd(std::size_t from, CsvRecord& record);
    static std::size_t countLineEnds(std::string_view text);

    int fd_;
    std::string_view textLeft_;  // what a reader over text has yet to take in
    std::size_t readBytes_;
    std::vector<char> buffer_;
    std::size_t start_ = 0;  // where the next record starts
    std::size_t end_ = 0;
    bool atEnd_ = false;
    bool first_ = true;
    std::size_t line_ = 1;
    std::vector<char> text_;  // the cells' text
    std::vector<std::size_t> textStarts_;
    std::size_t openQuote_ = 0;  // where a quoted cell still open began
};

struct CsvReadFailed {
    int errorNumber = 0;
};

struct CsvReadStopped {};

}  // namespace brisalven

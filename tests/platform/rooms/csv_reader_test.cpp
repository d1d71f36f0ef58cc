/*
 * Checks that CSV text read from a file descriptor gives the same records whatever the size of the
 * reads, with faults tied to a line and column and reading resumed after them. readAll drains a
 * CsvReader over a temporary file and flattens each record into one string, so a table can state
 * whole files. The pipe tests drive the reader directly, to check a stop asked between records and
 * a pipe that is empty for a while.
 */
#include "platform/rooms/csv_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace brisalven {
namespace {

// A file holding `text`, read from its start.
struct TextFile {
    explicit TextFile(std::string_view text) : file(std::tmpfile()) {
        // Written by size, not up to a terminator, so texts with NUL bytes arrive whole.
        std::fwrite(text.data(), 1, text.size(), file);
        // The reader uses the descriptor, not the stream: the text must leave the stream's buffer
        // first, and the offset, left at the end by the write, must go back to 0, or the file
        // would read as empty.
        std::fflush(file);
        ::lseek(::fileno(file), 0, SEEK_SET);
    }
    // Also closes the descriptor that fd() gave out, so the file has to outlive its reader, as the
    // order of declaration in readAll ensures.
    ~TextFile() { std::fclose(file); }
    int fd() const { return ::fileno(file); }
    std::FILE* file;
};

// A record as the tests compare it: the cells joined by '|', and its line, or the fault and
// its place.
std::vector<std::string> readAll(std::string_view text, std::size_t readBytes = 1 << 16) {
    TextFile file(text);
    CsvReader reader(file.fd(), readBytes);
    CsvRecord record;
    std::vector<std::string> records;
    while (reader.next(record)) {
        std::string shown = std::to_string(record.line) + ":";
        for (std::size_t i = 0; i < record.cells.size(); ++i) {
            if (i > 0) shown += '|';
            shown += record.cells[i];
        }
        if (record.fault != CsvFault::None) {
            shown += " !" + std::string(faultText(record.fault)) + " at " +
                     std::to_string(record.faultPlace.line) + ":" +
                     std::to_string(record.faultPlace.column);
        }
        records.push_back(shown);
    }
    return records;
}

struct ReadCase {
    const char* name;
    std::string text;
    std::vector<std::string> records;
};

// Texts and results with a NUL byte are built with an explicit length, since a plain literal would
// be cut off there. An unterminated quote costs only its own line: the cells before it stay and
// the next line is read as a new record.
const std::vector<ReadCase>& readCases() {
    static const std::vector<ReadCase> cases{
        {"line feeds", "a,b\n1,2\n", {"1:a|b", "2:1|2"}},
        {"carriage return and line feed", "a,b\r\n1,2\r\n", {"1:a|b", "2:1|2"}},
        {"carriage returns alone", "a,b\r1,2\r", {"1:a|b", "2:1|2"}},
        {"no line end at the end", "a,b\n1,2", {"1:a|b", "2:1|2"}},
        {"byte order mark",
         "\xEF\xBB\xBF"
         "a,b\n",
         {"1:a|b"}},
        {"empty lines skipped, still counted", "a\n\n\r\n2\n", {"1:a", "4:2"}},
        {"empty cells", ",,\n", {"1:||"}},
        {"blanks kept", " 12 , 3\n", {"1: 12 | 3"}},
        {"quoted comma", "\"1,5\",2\n", {"1:1,5|2"}},
        {"doubled quote", "\"say \"\"hi\"\"\"\n", {"1:say \"hi\""}},
        {"empty quoted cell", "\"\",x\n", {"1:|x"}},
        {"line end inside quotes", "\"a\nb\",c\r\nd\n", {"1:a\nb|c", "3:d"}},
        {"quote inside an unquoted cell", "12\"3,4\n", {"1:12\"3|4"}},
        {"text after a closing quote", "\"12\"3,4\n", {"1:123|4"}},
        {"NUL byte",
         std::string("a,b\n1,x\0y,3\n4\n", 14),
         {"1:a|b", std::string("2:1|x\0y|3", 9) + " !NUL byte at 2:4", "3:4"}},
        {"NUL byte in quotes",
         std::string("\"\0\"\n5\n", 6),
         {std::string("1:\0", 3) + " !NUL byte at 1:2", "2:5"}},
        {"unterminated quote",
         "a,b\n1,\"2\n3,4\n",
         {"1:a|b", "2:1 !unterminated quote at 2:3", "3:3|4"}},
        {"unterminated quote on the last line", "1,\"2", {"1:1 !unterminated quote at 1:3"}},
        {"column in characters",
         "\xC3\xA9t\xC3\xA9,\"x\n",
         {"1:\xC3\xA9t\xC3\xA9 !unterminated quote at 1:5"}},
    };
    return cases;
}

// Reads of one and three bytes split line ends, the byte order mark, doubled quotes and multi-byte
// characters between two reads, so state that is lost from one read to the next shows up here.
TEST(CsvReader, ReadsRecordsWhateverTheReadsSize) {
    for (const ReadCase& c : readCases()) {
        EXPECT_EQ(readAll(c.text), c.records) << c.name;
        EXPECT_EQ(readAll(c.text, 1), c.records) << c.name << ", a byte a read";
        EXPECT_EQ(readAll(c.text, 3), c.records) << c.name << ", three bytes a read";
    }
}

TEST(CsvReader, CellPlacesCountLinesAndCharacters) {
    TextFile file("a,\"b\nc\",d\n\xC3\xA9,f\n");
    CsvReader reader(file.fd());
    CsvRecord record;
    ASSERT_TRUE(reader.next(record));
    EXPECT_EQ(record.placeOfCell(0).line, 1u);
    // The place of a quoted cell is its opening quote: after `a,` that is column 3.
    EXPECT_EQ(record.placeOfCell(1).column, 3u);
    EXPECT_EQ(record.placeOfCell(2).line, 2u);
    EXPECT_EQ(record.placeOfCell(2).column, 4u);
    ASSERT_TRUE(reader.next(record));
    EXPECT_EQ(record.line, 3u);
    // The two bytes of the accented letter count as one column, so f is at 3, not 4.
    EXPECT_EQ(record.placeOfCell(1).column, 3u);
}

TEST(CsvReader, ARecordTooLongFailsAloneAndTheNextLineGoesOn) {
    const std::string longLine(3 * CsvReader::MaxRecordBytes, '7');
    const auto records = readAll("a\n" + longLine + "\nb\n");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], "1:a");
    // The fault is placed at the start of the record. Only the message is searched for, which
    // leaves open what cells the record keeps.
    EXPECT_NE(records[1].find("!record longer than 65536 bytes at 2:1"), std::string::npos);
    EXPECT_EQ(records[2], "3:b");
}

TEST(CsvReader, AQuoteOpenPastTheLimitFailsItsRecordAndTheNextLineGoesOn) {
    std::string text = "x,\"1\n";
    while (text.size() < 3 * CsvReader::MaxRecordBytes) text += "2,3\n";
    const auto records = readAll(text);
    ASSERT_GT(records.size(), 2u);
    EXPECT_EQ(records[0], "1:x !quote not closed within 65536 bytes at 1:3");
    EXPECT_EQ(records[1], "2:2|3");
    EXPECT_EQ(records.back(), std::to_string(records.size()) + ":2|3");
    // Closed, but only past the limit: too long, not unterminated.
    const std::string longCell(3 * CsvReader::MaxRecordBytes, 'a');
    EXPECT_EQ(
        readAll("x,\"" + longCell + "\",1\n2,3\n"),
        (std::vector<std::string>{"1:x !quote not closed within 65536 bytes at 1:3", "2:2|3"}));
}

// A stop that comes while the reader is not waiting (in a room, or just after the output is
// flushed) is seen before the next read, which could otherwise wait for input never sent.
TEST(CsvReader, AStopAskedBeforeAReadIsSeenWithoutReading) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // Not blocking; nothing more comes, so only the stop can end the next read.
    ASSERT_EQ(::fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
    // Two whole records and the start of a third: the third call cannot finish from these bytes
    // and has to go back for more input.
    ASSERT_EQ(::write(ends[1], "a,b\n1,2\n3,", 10), 10);
    volatile std::sig_atomic_t stop = 0;
    CsvReader reader(ends[0]);
    reader.stopRequested = &stop;
    // A signal set must be emptied before a signal is added to it.
    sigemptyset(&reader.stopSignals);
    sigaddset(&reader.stopSignals, SIGINT);
    CsvRecord record;
    ASSERT_TRUE(reader.next(record));
    ASSERT_TRUE(reader.next(record));
    EXPECT_EQ(record.cells, (std::vector<std::string_view>{"1", "2"}));
    stop = 1;
    // No signal is raised: the flag alone must end the call.
    EXPECT_THROW(reader.next(record), CsvReadStopped);
    ::close(ends[0]);
    ::close(ends[1]);
}

// Standard input may come non-blocking from the process that made it: a read that finds
// nothing yet waits for more, as on any pipe, instead of failing.
TEST(CsvReader, APipeLeftNonBlockingIsWaitedOn) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
    ASSERT_EQ(::write(ends[1], "a,b\n", 4), 4);
    // The pause leaves the reader time to take the first line and find the pipe empty. Closing the
    // write end then gives it the end of input, without which the loop would not finish.
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(::write(ends[1], "1,2\n", 4), 4);
        ::close(ends[1]);
    });
    CsvReader reader(ends[0]);
    CsvRecord record;
    std::vector<std::string> records;
    // The failure is caught here because leaving the test with the thread not yet joined would
    // terminate the program.
    try {
        while (reader.next(record)) records.emplace_back(record.raw);
    } catch (const CsvReadFailed& failure) {
        ADD_FAILURE() << "read failed: " << std::strerror(failure.errorNumber);
    }
    writer.join();
    EXPECT_EQ(records, (std::vector<std::string>{"a,b", "1,2"}));
    ::close(ends[0]);
}

}  // namespace
}  // namespace brisalven

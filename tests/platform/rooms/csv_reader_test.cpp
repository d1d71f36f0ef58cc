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

// A record as the tests compare it: its line and the cells joined by '|', then the fault and
// its place.
std::string shownRecord(const CsvRecord& record) {
    std::string shown = std::to_string(record.line) + ":";
    for (std::size_t i = 0; i < record.cells.size(); ++i) {
        if (i > 0) shown += '|';
        shown += record.cells[i];
    }
    if (record.fault != CsvFault::None) {
        shown += " !" + faultText(record.fault) + " at " + std::to_string(record.faultPlace.line) +
                 ":" + std::to_string(record.faultPlace.column);
    }
    return shown;
}

// The records of `text` handed to the parser in pieces of `piece` bytes.
std::vector<std::string> parseAll(std::string_view text, std::size_t piece) {
    CsvParser parser;
    CsvRecord record;
    std::vector<std::string> records;
    for (std::size_t at = 0; at < text.size(); at += piece) {
        std::string_view rest = text.substr(at, std::min(piece, text.size() - at));
        while (!rest.empty()) {
            const CsvFed fed = parser.feed(rest, record);
            rest.remove_prefix(fed.taken);
            if (fed.record) records.push_back(shownRecord(record));
        }
    }
    while (parser.finish(record)) records.push_back(shownRecord(record));
    return records;
}

// The records of a file holding `text`, read `readBytes` at a time.
std::vector<std::string> readAll(std::string_view text, std::size_t readBytes = 1 << 16,
                                 std::string_view encoding = {}) {
    TextFile file(text);
    CsvReader reader(file.fd(), encoding, readBytes);
    CsvRecord record;
    std::vector<std::string> records;
    while (reader.nextWaiting(record)) records.push_back(shownRecord(record));
    return records;
}

struct ReadCase {
    const char* name;
    std::string text;
    std::vector<std::string> records;
};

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
        {"a byte order mark cut short", "\xEF\xBBx\n", {"1:\xEF\xBBx"}},
        {"a byte order mark alone", "\xEF\xBB\xBF", {}},
        {"an empty last cell at the end", "a,", {"1:a|"}},
        {"carriage returns inside quotes", "\"a\rb\r\nc\"\r\nd\r", {"1:a\rb\r\nc", "4:d"}},
        {"a quote at the end of the file", "a,\"b\"", {"1:a|b"}},
        {"empty cells", ",,\n", {"1:||"}},
        {"blanks kept", " 12 , 3\n", {"1: 12 | 3"}},
        {"quoted comma", "\"1,5\",2\n", {"1:1,5|2"}},
        {"doubled quote", "\"say \"\"hi\"\"\"\n", {"1:say \"hi\""}},
        {"empty quoted cell", "\"\",x\n", {"1:|x"}},
        {"line end inside quotes", "\"a\nb\",c\r\nd\n", {"1:a\nb|c", "3:d"}},
        {"quote inside an unquoted cell", "12\"3,4\n", {"1:12\"3|4"}},
        {"text after a closing quote", "\"12\"3,4\n", {"1:123|4"}},
        {"quoted and plain cells by turns", "1,\"2,3\"x,,\"\",4,\"5\"\n", {"1:1|2,3x|||4|5"}},
        {"unterminated quote after an empty cell", "a,,\"b\n", {"1:a| !unterminated quote at 1:4"}},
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
        {"unterminated quote, its lines read again",
         "x,\"a\r\nb\r\nc",
         {"1:x !unterminated quote at 1:3", "2:b", "3:c"}},
        {"column in characters",
         "\xC3\xA9t\xC3\xA9,\"x\n",
         {"1:\xC3\xA9t\xC3\xA9 !unterminated quote at 1:5"}},
    };
    return cases;
}

TEST(CsvParser, GivesTheSameRecordsHoweverTheBytesAreCut) {
    for (const ReadCase& c : readCases()) {
        for (const std::size_t piece :
             {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{4096}, c.text.size() + 1})
            EXPECT_EQ(parseAll(c.text, piece), c.records) << c.name << ", pieces of " << piece;
        EXPECT_EQ(readAll(c.text, 1), c.records) << c.name << ", a byte a read of the file";
    }
}

TEST(CsvReader, CellPlacesCountLinesAndCharacters) {
    TextFile file("a,\"b\nc\",d\n\xC3\xA9,f\n");
    CsvReader reader(file.fd());
    CsvRecord record;
    ASSERT_TRUE(reader.nextWaiting(record));
    EXPECT_EQ(record.placeOfCell(0).line, 1u);
    EXPECT_EQ(record.placeOfCell(1).column, 3u);
    EXPECT_EQ(record.placeOfCell(2).line, 2u);
    EXPECT_EQ(record.placeOfCell(2).column, 4u);
    ASSERT_TRUE(reader.nextWaiting(record));
    EXPECT_EQ(record.line, 3u);
    EXPECT_EQ(record.placeOfCell(1).column, 3u);
}

// The limit holds wherever the record lies and however its bytes come: after short rows or
// none, whole or a byte at a time, 4 KiB at a time.
TEST(CsvParser, ARecordOverTheLimitFailsWhereverItLies) {
    struct LimitCase {
        const char* name;
        std::string record;
        bool fails;
        std::string fault;
    };
    const std::vector<LimitCase> cases{
        {"at the limit", std::string(MaxRecordBytes, '7'), false, ""},
        {"one byte over", std::string(MaxRecordBytes + 1, '7'), true,
         "record longer than 65536 bytes"},
        {"100,000 bytes", std::string(100000, '7'), true, "record longer than 65536 bytes"},
        {"a quoted cell at the limit", "\"" + std::string(MaxRecordBytes - 2, 'q') + "\"", false,
         ""},
        {"a quoted cell one byte over", "\"" + std::string(MaxRecordBytes - 1, 'q') + "\"", true,
         "quote not closed within 65536 bytes"},
    };
    for (const LimitCase& c : cases) {
        for (const std::size_t before : {0, 3000, 7777}) {
            std::string text;
            for (std::size_t i = 0; i < before; ++i) text += "1,2\n";
            text += c.record + "\nlast\n";
            for (const std::size_t piece : {std::size_t{1}, std::size_t{4096}, text.size()}) {
                const auto records = parseAll(text, piece);
                const std::string where = std::string(c.name) + " after " + std::to_string(before) +
                                          " rows, pieces of " + std::to_string(piece);
                ASSERT_EQ(records.size(), before + 2) << where;
                const std::string line = std::to_string(before + 1);
                if (c.fails) {
                    EXPECT_EQ(records[before], line + ": !" + c.fault + " at " + line + ":1")
                        << where;
                } else {
                    EXPECT_EQ(records[before].size(),
                              line.size() + 1 + MaxRecordBytes - (c.record[0] == '"' ? 2 : 0))
                        << where;
                }
                EXPECT_EQ(records.back(), std::to_string(before + 2) + ":last") << where;
            }
        }
    }
}

// Text inside a quote is never a row: past the limit, the quote is followed to its end.
TEST(CsvParser, LinesInsideALongQuoteAreNoRows) {
    std::string text = "room,watts\nKitchen,100\n\"";
    for (int i = 0; i < 20000; ++i) text += "Ghost,1000\n";
    text += "\",200\nBedroom,300\n";
    const std::vector<std::string> expected{"1:room|watts", "2:Kitchen|100",
                                            "3: !quote not closed within 65536 bytes at 3:1",
                                            "20004:Bedroom|300"};
    for (const std::size_t piece : {std::size_t{1}, std::size_t{4096}, text.size()})
        EXPECT_EQ(parseAll(text, piece), expected) << "pieces of " << piece;
    // Never closed: the rest of the file is the one record.
    std::string open = "x\n\"";
    while (open.size() < 2 * MaxRecordBytes) open += "2,3\n";
    EXPECT_EQ(parseAll(open, 4096),
              (std::vector<std::string>{"1:x", "2: !quote not closed within 65536 bytes at 2:1"}));
}

// A stop that comes while the reader is not waiting (in a room, or just after the output is
// flushed) is seen before the next read, which could otherwise wait for input never sent.
TEST(CsvReader, AStopAskedBeforeAReadIsSeenWithoutReading) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // Not blocking; nothing more comes, so only the stop can end the next read.
    ASSERT_EQ(::fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
    ASSERT_EQ(::write(ends[1], "a,b\n1,2\n3,", 10), 10);
    volatile std::sig_atomic_t stop = 0;
    CsvReader reader(ends[0]);
    reader.stopRequested = &stop;
    sigemptyset(&reader.stopSignals);
    sigaddset(&reader.stopSignals, SIGINT);
    CsvRecord record;
    ASSERT_EQ(reader.next(record), CsvReadStep::Record);
    ASSERT_EQ(reader.next(record), CsvReadStep::Record);
    EXPECT_EQ(record.cells, (std::vector<std::string_view>{"1", "2"}));
    EXPECT_EQ(reader.next(record), CsvReadStep::WouldWait);
    stop = 1;
    EXPECT_THROW(reader.next(record), CsvReadStopped);
    EXPECT_THROW(reader.wait(), CsvReadStopped);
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
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(::write(ends[1], "1,2\n", 4), 4);
        ::close(ends[1]);
    });
    CsvReader reader(ends[0]);
    CsvRecord record;
    std::vector<std::string> records;
    try {
        while (reader.nextWaiting(record)) records.emplace_back(record.raw);
    } catch (const CsvReadFailed& failure) {
        ADD_FAILURE() << "read failed: " << std::strerror(failure.errorNumber);
    }
    writer.join();
    EXPECT_EQ(records, (std::vector<std::string>{"a,b", "1,2"}));
    ::close(ends[0]);
}

// Text in another encoding arrives as UTF-8: UTF-16 by its byte order mark, others as told;
// what does not convert is U+FFFD.
TEST(CsvReader, ReadsTheEncodingOfTheFile) {
    const std::string utf16le(
        "\xFF\xFE"
        "B\0\xFC\0r\0o\0,\0"
        "1\0\r\0\n\0",
        18);
    const std::string utf16be(
        "\xFE\xFF"
        "\0B\0\xFC\0r\0o\0,\0"
        "1\0\n",
        16);
    for (const std::size_t readBytes : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 16}) {
        EXPECT_EQ(readAll(utf16le, readBytes), (std::vector<std::string>{"1:B\xC3\xBCro|1"}));
        EXPECT_EQ(readAll(utf16be, readBytes), (std::vector<std::string>{"1:B\xC3\xBCro|1"}));
        EXPECT_EQ(readAll("B\xFCro,\x80\n", readBytes, "CP1252"),
                  (std::vector<std::string>{"1:B\xC3\xBCro|\xE2\x82\xAC"}));
        EXPECT_EQ(readAll("B\xFCro,\x80\n", readBytes, "LATIN1"),
                  (std::vector<std::string>{"1:B\xC3\xBCro|\xC2\x80"}));
        // 0x81 is no character of Windows-1252.
        EXPECT_EQ(readAll("a\x81z\n", readBytes, "CP1252"),
                  (std::vector<std::string>{"1:a\xEF\xBF\xBDz"}));
    }
    // Without a mark, UTF-8 passes as it is, a stray byte too (the cells judge it).
    EXPECT_EQ(readAll("B\xFCro\n"), (std::vector<std::string>{"1:B\xFCro"}));
    EXPECT_TRUE(encodingKnown("CP1252"));
    EXPECT_FALSE(encodingKnown("NO-SUCH-ENCODING"));
}

}  // namespace
}  // namespace brisalven

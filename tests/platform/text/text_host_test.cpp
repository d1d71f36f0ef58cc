/*
 * Drives a TextHost through pipes and in-memory streams. Input bytes become keys, either one at a
 * time by waitKey or in batches by takeCodesAhead, and the end of the input reads as code 3. The
 * waits share a PendingBreak with the test, and a raised one ends them before any typed key or
 * deadline. On the output side, present writes the rows that have scrolled off the screen and
 * endRun what is still on it.
 */
#include "platform/text/text_host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/screen_text.h"

namespace brisalven {
namespace {

// Every key a byte stream types through the text host, up to the end of the input (code 3).
// Taken as the key wait takes them when `batch` is given: the keys typed ahead by batches of
// that size while there are any, the others one by one.
std::vector<Key> keysOf(const std::string& input, std::size_t batch = 0) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    // Nobody reads the pipe yet, so the input has to fit its buffer or this write would block.
    // Closing the write end afterwards is what lets the loop below reach the end of the input.
    EXPECT_EQ(::write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    ::close(fds[1]);
    TextHost host(fds[0], stdout);
    PendingBreak noBreak;
    std::vector<Key> keys;
    std::vector<std::uint8_t> ahead(batch);
    for (;;) {
        // With a batch of 0 the buffer is empty, nothing can be taken ahead, and each key comes
        // from waitKey.
        if (const std::size_t taken = host.takeCodesAhead(ahead); taken > 0) {
            for (std::size_t i = 0; i < taken; ++i) keys.push_back(Key{ahead[i], 0});
            continue;
        }
        auto key = host.waitKey(noBreak, std::nullopt);
        EXPECT_TRUE(key.has_value());
        // Code 3 ends the loop, so an input containing a byte 3 would be cut short there.
        if (!key || key->code == 3) break;
        keys.push_back(*key);
    }
    ::close(fds[0]);
    return keys;
}

TEST(TextHostKeys, Utf8StreamTypesLikeATerminal) {
    struct Case {
        const char* name;
        std::string input;
        std::vector<Key> keys;
    };
    // A valid UTF-8 sequence is one key, an invalid one a key for each byte: C3 A9 (é) gives 0x82,
    // while the overlong C0 AF gives 0xC0 and 0xAF. A lone byte 82 therefore types the same key as
    // é. DEL stays 127 here, whereas pcKeyOf turns it into 8.
    const std::vector<Case> cases{
        {"digits and Enter by LF", "12\n", {{'1', 0}, {'2', 0}, {13, 0}}},
        {"CR alone is Enter", "1\r2", {{'1', 0}, {13, 0}, {'2', 0}}},
        {"CR LF is one Enter", "\r\n\r\n", {{13, 0}, {13, 0}}},
        {"LF CR is two", "\n\r", {{13, 0}, {13, 0}}},
        {"ASCII controls as their codes", "\x1b\x08\x7f\x09", {{27, 0}, {8, 0}, {127, 0}, {9, 0}}},
        {"a 0 byte is code 0, as an extended key",
         std::string("1\0"
                     "2",
                     3),
         {{'1', 0}, {0, 0}, {'2', 0}}},
        {"cp437 letters",
         "\xc3\xa9\xc3\xbc\xc2\xa3\xc2\xbd",
         {{0x82, 0}, {0x81, 0}, {0x9C, 0}, {0xAB, 0}}},
        {"box drawing", "\xe2\x95\x94", {{0xC9, 0}}},
        {"a character cp437 lacks is an unknown key", "\xe2\x82\xac", {{0, 0xFF}}},
        {"invalid bytes as their own codes", "\x82\xff", {{0x82, 0}, {0xFF, 0}}},
        {"overlong form byte by byte", "\xc0\xaf", {{0xC0, 0}, {0xAF, 0}}},
        {"truncated sequence before ASCII",
         "\xe2\x95"
         "1",
         {{0xE2, 0}, {0x95, 0}, {'1', 0}}},
        {"truncated sequence at the end", "\xc3", {{0xC3, 0}}},
        {"surrogate half is invalid", "\xed\xa0\x80", {{0xED, 0}, {0xA0, 0}, {0x80, 0}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keysOf(c.input), c.keys) << c.name;
        // By batches, the ASCII keys before a line end or a byte above 0x7F come ahead.
        EXPECT_EQ(keysOf("ab" + c.input + "cde", 2), keysOf("ab" + c.input + "cde")) << c.name;
    }
}

TEST(TextHostKeys, ABatchEndsAtTheFirstByteNotItsOwnCodeWherever) {
    const std::vector<std::string> stops{std::string(1, '\0'), "\n",  "\r\n", "\x80",
                                         "\xc3\xa9",           "\xff"};
    for (const std::string& stop : stops) {
        // Offsets 0 to 20 put the stop at each place within a block of 8 or 16 bytes, so a scan
        // that takes several bytes at a step cannot miss one unnoticed. The input is at most 27
        // bytes long, so a batch of 64 never ends for lack of room.
        for (std::size_t at = 0; at <= 20; ++at) {
            std::string input = std::string(at, 'x') + stop + std::string(24 - at, 'y') + "\r";
            EXPECT_EQ(keysOf(input, 64), keysOf(input)) << int(stop[0]) << " at " << at;
        }
    }
}

TEST(TextHostKeys, EndOfInputBreaksAgainAndAgain) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[1]);
    TextHost host(fds[0], stdout);
    PendingBreak noBreak;
    // The write end is closed and the pipe empty, so reads report the end at once. Each wait must
    // repeat the break, and keyWaiting stays true, so a program that polls for keys gets to see it
    // too.
    EXPECT_EQ(host.waitKey(noBreak, std::nullopt), (Key{3, 0}));
    EXPECT_EQ(host.waitKey(noBreak, std::nullopt), (Key{3, 0}));
    EXPECT_TRUE(host.keyWaiting());
    ::close(fds[0]);
}

TEST(TextHostKeys, APendingBreakComesBeforeTypedKeys) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], "1", 1), 1);
    TextHost host(fds[0], stdout);
    PendingBreak pending;
    pending.raise();
    // The "1" is already in the pipe, so an empty result shows that the break is looked at before
    // the input.
    EXPECT_EQ(host.waitKey(pending, std::nullopt), std::nullopt);
    EXPECT_TRUE(pending.isPending());  // left for the key wait to take
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(TextHostKeys, ANonBlockingInputIsWaitedFor) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Reading an empty non-blocking pipe fails with EAGAIN, which must lead to waiting and not be
    // taken for the end of the input. The typist's delay makes the first wait normally meet that
    // state.
    ASSERT_EQ(::fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
    TextHost host(fds[0], stdout);
    std::thread typist([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(::write(fds[1], "7", 1), 1);
        ::close(fds[1]);
    });
    PendingBreak noBreak;
    EXPECT_EQ(host.waitKey(noBreak, std::nullopt), (Key{'7', 0}));
    EXPECT_EQ(host.waitKey(noBreak, std::nullopt), (Key{3, 0}));
    // A std::thread destroyed while still joinable terminates the program, and the lambda refers
    // to the local fds.
    typist.join();
    ::close(fds[0]);
}

TEST(TextHostKeys, AnInputThatCannotBeReadEndsWithItsErrorNamed) {
    // A directory can be opened for reading, but read on it fails with EISDIR, which gives a
    // lasting input error.
    const int directory = ::open("/", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(directory, 0);
    TextHost host(directory, stdout);
    PendingBreak noBreak;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(host.waitKey(noBreak, std::nullopt), (Key{3, 0}));
    EXPECT_EQ(host.waitKey(noBreak, std::nullopt), (Key{3, 0}));
    // Two waits, one message: the error is reported once, while each wait gives the break.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              std::string("brisalven: cannot read the input: ") + std::strerror(EISDIR) + "\n");
    ::close(directory);
}

// Nobody hears a pipe's tones, so they cost no time: the clock only jumps to the deadlines
// waited for. A key wait with a deadline returns at it rather than blocking on the input
// (the pipe below stays open and empty: a blocking read would never return).
TEST(TextHostClock, WaitsJumpToTheirDeadlines) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    TextHost host(fds[0], stdout);
    PendingBreak pending;
    const HostTime start = host.now();
    // Thirty hours pass at once: only the host's own clock moves.
    EXPECT_TRUE(host.waitUntil(start + std::chrono::hours{30}, pending));
    EXPECT_EQ(host.now(), start + std::chrono::hours{30});
    EXPECT_TRUE(host.waitUntil(start, pending));  // never back
    EXPECT_EQ(host.now(), start + std::chrono::hours{30});
    const HostTime deadline = host.now() + PcClockTick;
    EXPECT_EQ(host.waitKey(pending, deadline), std::nullopt);
    EXPECT_EQ(host.now(), deadline);
    ASSERT_EQ(::write(fds[1], "1", 1), 1);
    EXPECT_EQ(host.waitKey(pending, std::nullopt), (Key{'1', 0}));
    pending.raise();
    // A wait cut short by a break returns false and leaves the clock where it was, not at the
    // deadline.
    EXPECT_FALSE(host.waitUntil(deadline + PcClockTick, pending));
    EXPECT_EQ(host.now(), deadline);
    ::close(fds[0]);
    ::close(fds[1]);
}

std::string transcriptOf(Screen& screen, bool end) {
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* out = ::open_memstream(&data, &size);
    TextHost host(0, out);
    end ? host.endRun(screen) : host.present(screen);
    // open_memstream sets data and size only on a flush or close, so the stream is closed before
    // they are read. The buffer then belongs to the caller, who frees it.
    std::fclose(out);
    std::string text(data, size);
    std::free(data);
    return text;
}

TEST(TextHostTranscript, ScrolledRowsThenTheFinalScreen) {
    Screen screen;
    testing::putText(screen, "FIRST   ");
    newLine(screen);
    // The cursor is on row 2 by now: 22 line ends bring it to row 24 and the 23rd scrolls by one
    // row. LAST therefore lands on row 24, below 23 empty rows.
    for (int i = 0; i < 23; ++i) newLine(screen);  // FIRST scrolls off the top
    testing::putText(screen, "LAST\x01\x7f");
    EXPECT_EQ(transcriptOf(screen, false), "FIRST\n");
    EXPECT_TRUE(screen.scrolledOffRows.empty());
    std::string expected(23, '\n');  // rows 1 to 23 are empty
    // Codes 1 and 0x7F are printable in code page 437 and come out as UTF-8, a smiling face and a
    // house.
    expected += "LAST\u263a\u2302\n";
    EXPECT_EQ(transcriptOf(screen, true), expected);
}

TEST(TextHostTranscript, AClearedScreenLeavesNothing) {
    Screen screen;
    testing::putText(screen, "GONE");
    clearScreen(screen);
    EXPECT_EQ(transcriptOf(screen, true), "");
}

}  // namespace
}  // namespace brisalven

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/host.h"
#include "console/screen.h"
#include "platform/text/line_mode.h"

namespace brisalven {

// Turns the bytes of a UTF-8 key stream into keys, as a terminal would type them: a line feed,
// a carriage return or the pair of them is Enter (13); a character code page 437 has enters as
// its code (ASCII control bytes as their own codes); a character it lacks is an unknown
// extended key, which the line editor refuses; a byte that is not valid UTF-8 enters as its own
// code, so that text already in code page 437 types as it stands.
struct Utf8KeyDecoder {
    // The next key from bytes[0..size); `used` is how many bytes it took. Nothing while the
    // bytes may be the start of a longer character and `atEnd` is false: more bytes are needed.
    static std::optional<Key> decode(const std::uint8_t* bytes, std::size_t size, bool atEnd,
                                     std::size_t& used);
    // The key at `at` (before the end) of a whole text, no more bytes coming after it, `at` moved
    // past it: for the hosts that type a text they hold.
    static Key takeKey(std::string_view text, std::size_t& at);
    bool afterCarriageReturn = false;
};

// The host for pipes: answers from an input file descriptor, and on the output a transcript of
// the screen: every row of the text area as it scrolls off the top, then at the end the rows of
// the final screen down to its last non-blank one. The speaker is silent, and tones that nobody
// hears cost no time: the clock is stepped, standing still while keys are read and jumping to
// each deadline that the run waits for. A write that fails ends the run (OutputFailed). When
// both are a terminal (one without a usable TERM), it writes lines instead (LineModeWriter), so
// that each question shows before its answer is typed.
class TextHost final : public Host {
  public:
    TextHost(int inputFd, std::FILE* output);

    std::optional<Key> waitKey(const PendingBreak& pendingBreak,
                               std::optional<HostTime> deadline) override;
    bool keyWaiting() override;
    std::size_t takeCodesAhead(std::span<std::uint8_t> codes) override;
    void present(Screen& screen) override;
    void endRun(Screen& screen) override;
    void dropTypeahead() override;
    HostTime now() override { return now_; }
    bool waitUntil(HostTime deadline, const PendingBreak& pendingBreak) override;
    void toneOn(Tone) override {}
    void toneOff() override {}

    // Called when the output is flushed (before a wait for input that has not come, and at
    // the end of the run): what the run tells beside its output goes out with it.
    std::function<void()> onFlush;

  private:
    // waitKey for everything but plain ASCII: UTF-8, line ends, more input to read.
    [[gnu::noinline]] std::optional<Key> decodeKey(const PendingBreak& pendingBreak,
                                                   std::optional<HostTime> deadline);
    // Reads more input; false at its end, or when a signal interrupted the read.
    bool fill(bool& atEnd);
    // Throw OutputFailed when the output cannot be written.
    void writeRow(const Screen& screen, const ScreenRow& row);
    void writePending();
    void writeOut(const char* bytes, std::size_t length);
    void flush();
    void writeScrolledOffRows(Screen& screen);

    int inputFd_;
    std::FILE* output_;
    std::uint8_t buffer_[4096];
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    bool inputEnded_ = false;
    Utf8KeyDecoder decoder_;
    std::optional<LineModeWriter> lines_;
    HostTime now_{};
    // The transcript's rows, gathered here and handed to the output by the block: one call into
    // the output a row cost more than writing the row.
    std::vector<char> pending_;
    std::size_t pendingLength_ = 0;
};

}  // namespace brisalven

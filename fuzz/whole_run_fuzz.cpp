// libFuzzer target for a whole run: the fuzzed bytes are what a terminal sends, turned into PC
// keys by the terminal host's own decoding (UTF-8, escape sequences, the fallback key table)
// and typed into the questionnaire through the host seam. Byte 0x1C (Ctrl+\) stands for
// Ctrl+Break, pressed at a key wait or while a beep waits. The clock is stepped, so tones take
// no time. The screen is also written out in line mode, as at a terminal without TERM.
//
// Invariants: the run ends with status 0 or 3, hands the display back exactly once, never
// shows the cursor outside the screen, and its memory stays bounded.

#include <curses.h>
#include <sanitizer/allocator_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "console/screen_console.h"
#include "estimator/questionnaire.h"
#include "platform/terminal/key_reader.h"
#include "platform/text/line_mode.h"

using namespace brisalven;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

constexpr std::uint8_t BreakByte = 0x1C;
constexpr std::size_t MemoryBound = 32u << 20;

class FuzzHost final : public Host {
  public:
    FuzzHost(const std::uint8_t* data, std::size_t size, PendingBreak& pendingBreak)
        : data_(data), size_(size), pendingBreak_(pendingBreak) {}

    std::optional<Key> waitKey(const PendingBreak& pendingBreak,
                               std::optional<HostTime> deadline) override {
        if (pendingBreak.isPending()) return std::nullopt;
        for (;;) {
            if (at_ == size_) {
                if (!deadline) return characterKey(BreakCode);  // the end of the input
                now_ = std::max(now_, *deadline);
                return std::nullopt;
            }
            if (data_[at_] == BreakByte) {
                ++at_;
                pendingBreak_.raise();
                return std::nullopt;
            }
            if (std::optional<Key> key = nextKey()) {
                lines_.typed(key->code == EnterCode && key->scanCode == 0);
                return key;
            }
        }
    }

    bool keyWaiting() override { return at_ < size_ && data_[at_] != BreakByte; }

    void present(Screen& screen) override {
        checkScreen(screen);
        lines_.take(screen);
    }

    void endRun(Screen& screen) override {
        checkScreen(screen);
        lines_.take(screen);
        ++endRuns;
    }

    HostTime now() override { return now_; }

    bool waitUntil(HostTime deadline, const PendingBreak& pendingBreak) override {
        if (at_ < size_ && data_[at_] == BreakByte) {
            ++at_;
            pendingBreak_.raise();
        }
        if (pendingBreak.isPending()) return false;
        now_ = std::max(now_, deadline);
        return true;
    }

    void toneOn(Tone tone) override { check(tone.frequencyHz > 0 && tone.ticks >= 0); }
    void toneOff() override {}

    int endRuns = 0;
    std::size_t heapAtStart = __sanitizer_get_current_allocated_bytes();

  private:
    void checkScreen(const Screen& screen) {
        check(screen.width == 40 || screen.width == 80);
        check(screen.cursor.row >= 1 && screen.cursor.row <= ScreenRows);
        check(screen.cursor.column >= 1 && screen.cursor.column <= screen.width);
        check(endRuns == 0);
        check(__sanitizer_get_current_allocated_bytes() < heapAtStart + MemoryBound);
    }

    // The terminal host's key reader, over the fuzzed bytes: all of them there at once, up to
    // the next break.
    std::optional<Key> nextKey() { return keys_.readKey(); }
    int byte() {
        if (at_ == size_ || data_[at_] == BreakByte) return ERR;
        return data_[at_++];
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    PendingBreak& pendingBreak_;
    HostTime now_{};
    LineModeWriter lines_;
    KeyReader keys_{[this](int) { return byte(); }, true, ModifiedKeyCodes{}, 0};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PendingBreak pendingBreak;
    FuzzHost host(data, size, pendingBreak);
    int status = -1;
    {
        ScreenConsole console(host, pendingBreak);
        status = runEstimate(console);
    }
    check(status == NormalEndStatus || status == ErrorEndStatus);
    check(host.endRuns == 1);
    return 0;
}

#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "console/tone_queue.h"

namespace brisalven {

struct Screen;

// One key as the PC keyboard gives it: a character code, and for code 0 the scan code of an
// extended key.
struct Key {
    std::uint8_t code = 0;
    std::uint8_t scanCode = 0;
    friend bool operator==(const Key&, const Key&) = default;
};

// The break (Ctrl+Break, SIGINT): a signal handler may raise it at any moment; the key wait
// reads and clears it together, so each break is taken once.
class PendingBreak {
  public:
    void raise() noexcept { pending_.store(true); }
    bool take() noexcept { return pending_.exchange(false); }
    bool isPending() const noexcept { return pending_.load(); }

  private:
    static_assert(std::atomic<bool>::is_always_lock_free);
    std::atomic<bool> pending_{false};
};

// What the host could not show, because its output could not be written (a full disk, a closed
// output, a terminal that has gone away): the run ends at once, and the process with a write
// error. `errorNumber` is the system's error number of the failed write.
struct OutputFailed {
    int errorNumber = 0;
};

// The one place where the platform differs: the terminal, the text host for pipes, and the
// scripted host of the tests. Everything here is called from the run's one thread.
class Host {
  public:
    virtual ~Host() = default;

    // Blocks until a key is typed, until `pendingBreak` is pending, or until `deadline` (when
    // given) has come: for those two it returns nothing, and leaves the break pending for the
    // caller to take. The end of the input gives code 3.
    virtual std::optional<Key> waitKey(const PendingBreak& pendingBreak,
                                       std::optional<HostTime> deadline) = 0;
    // Whether a key has been typed that waitKey would give at once; never blocks. The line
    // editor asks before each key, to tell a paste from keys typed one by one.
    virtual bool keyWaiting() = 0;
    // The character codes of keys typed ahead (no extended keys) that the host already holds,
    // up to codes.size() of them, without waiting: a host whose input comes in bulk hands them
    // over by the batch, which spares a call per key. The others hand over none.
    virtual std::size_t takeCodesAhead(std::span<std::uint8_t> codes) {
        static_cast<void>(codes);
        return 0;
    }

    // Shows the screen model and its cursor; called when the program is about to wait for a
    // key and when the bell of code 7 starts. May take the rows in screen.scrolledOffRows. Throws
    // OutputFailed, with the display handed back, when the output cannot be written.
    virtual void present(Screen& screen) = 0;

    // The last screen of the run, on every end; hands the display back. Throws OutputFailed
    // when the output cannot be written.
    virtual void endRun(Screen& screen) = 0;

    // Called before endRun after a break or an error: what was typed ahead was meant for this
    // run, and must not reach whoever reads the input next (a shell would run it).
    virtual void dropTypeahead() {}

    // The clock the tone queue is told, and a wait on it: returns true once `deadline` has
    // come, false as soon as `pendingBreak` is pending.
    virtual HostTime now() = 0;
    virtual bool waitUntil(HostTime deadline, const PendingBreak& pendingBreak) = 0;

    // The speaker, as the tone queue starts and ends its tones: sound a tone (its frequency,
    // for its ticks) until the next call, or fall silent. The queue calls again once the ticks
    // are over; a host that schedules sound ahead may use them.
    virtual void toneOn(Tone tone) = 0;
    virtual void toneOff() = 0;
};

}  // namespace brisalven

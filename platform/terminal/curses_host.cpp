#include "platform/terminal/curses_host.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/kd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "console/pc_keys.h"
#include "console/screen.h"
#include "platform/common/host_clock.h"
#include "platform/common/write_all.h"
#include "platform/terminal/key_reader.h"
#include "platform/terminal/painter.h"
#include "platform/terminal/terminal_keys.h"
#include "platform/terminal/terminfo.h"

namespace brisalven {
namespace {

// The PC's timer, whose divisor sets the speaker's pitch: the lowest pitch is the one whose
// divisor still fits in 16 bits.
constexpr int PcTimerHz = 1193180;
constexpr int LowestToneHz = PcTimerHz / 65535 + 1;

ModifiedKeyCodes modifiedKeyCodes() {
    ModifiedKeyCodes modified;
    modified.ctrlLeft = keyCodeOf("kLFT5");
    modified.ctrlRight = keyCodeOf("kRIT5");
    modified.ctrlHome = keyCodeOf("kHOM5");
    modified.ctrlEnd = keyCodeOf("kEND5");
    modified.ctrlPageDown = keyCodeOf("kNXT5");
    return modified;
}

int cursesInput(int timeoutMs) {
    wtimeout(stdscr, timeoutMs);
    return wgetch(stdscr);
}

class TerminalHost final : public Host {
  public:
    TerminalHost(SCREEN* cursesScreen, const SavedSignalActions& old)
        : cursesScreen_(cursesScreen),
          oldActions_(old),
          keys_(cursesInput, std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0, modifiedKeyCodes(),
                get_escdelay()),
          painter_(signalState.ttyFd) {}

    ~TerminalHost() override {
        if (!ended_) handBack();
        terminalHostExists.store(false);
    }

    std::optional<Key> waitKey(const PendingBreak& pendingBreak,
                               std::optional<HostTime> deadline) override {
        bool pollSaidReadable = false;
        for (;;) {
            if (pendingBreak.isPending()) return std::nullopt;
            if (ended_) return characterKey(BreakCode);
            serviceSignals();
            if (keyAhead_) {
                Key key = *keyAhead_;
                keyAhead_.reset();
                return key;
            }
            const bool readable = std::exchange(pollSaidReadable, false);
            if (std::optional<Key> key = keys_.readKey()) return key;
            // Readable, yet curses read nothing (it takes a failed read for no input): what
            // the terminal gives is read here, so that an error ends the run instead of a
            // wait that never waits.
            if (readable && stillReadable() && readRaw()) continue;
            if (inputEnded_) return characterKey(BreakCode);
            const int timeout = pollTimeoutUntil(deadline);
            if (timeout == 0) return std::nullopt;
            pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signalState.wakeRead, POLLIN, 0}};
            const int ready = ::poll(fds, 2, timeout);
            if (ready < 0) continue;  // a signal: look at what it brought
            if (fds[1].revents & POLLIN) drainWakePipe();
            // A terminal that has gone away stays readable, with nothing to read; what was
            // typed before is still read first.
            if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) readRaw();
            pollSaidReadable = (fds[0].revents & POLLIN) != 0;
        }
    }

    bool keyWaiting() override {
        if (keyAhead_) return true;
        if (ended_) return false;
        keyAhead_ = keys_.readKey();
        return keyAhead_.has_value();
    }

    void present(Screen& screen) override {
        if (ended_) return;
        if (painter_.onlyCursorHidden(screen)) {
            screen.scrolledOffRows.clear();
            serviceSignals();
            return;
        }
        // Taken first, so that a resize or a resumption seen now shows it at once.
        painter_.take(screen);
        serviceSignals();
        painter_.show();
        shown();
        endIfUnwritable();
    }

    void endRun(Screen& screen) override {
        if (ended_) return;
        painter_.paint(screen);
        const int handBackError = handBack();
        if (handBackError != 0) throw OutputFailed{handBackError};
        endIfUnwritable();
    }

    HostTime now() override { return steadyNow(); }

    // Sleeps until the deadline; the signal handlers write to the wake pipe, and a suspension
    // or a resize is seen to at once, as in the key wait.
    bool waitUntil(HostTime deadline, const PendingBreak& pendingBreak) override {
        for (;;) {
            if (pendingBreak.isPending()) return false;
            const int timeout = pollTimeoutUntil(deadline);
            if (timeout == 0) return true;
            pollfd wake{signalState.wakeRead, POLLIN, 0};
            if (::poll(&wake, 1, timeout) > 0) {
                drainWakePipe();
                serviceSignals();
            }
        }
    }

    void toneOn(Tone tone) override {
#ifdef __linux__
        if (signalState.realTones) {
            if (tone.frequencyHz <= 0) return speakerOff();
            ::ioctl(signalState.ttyFd, KIOCSOUND,
                    PcTimerHz / std::clamp(tone.frequencyHz, LowestToneHz, PcTimerHz));
            return;
        }
#endif
        (void)tone;
        writeAll(signalState.ttyFd, "\a", 1);
    }

    void toneOff() override {
        speakerOff();
    }

    void dropTypeahead() override {
        dropTypeahead_ = true;
    }

  private:
    // After the screen was shown: the terminal is the run's, and the text that would leave the
    // screen standing after an ending signal is ready for its handler.
    void shown() {
        signalState.handedBack.store(false);
        std::string text = painter_.lastScreenText(false);
        const int index = 1 - signalState.lastScreenIndex.load();
        TerminalSignalState::LastScreen& last = signalState.lastScreen[index];
        if (text.size() > last.bytes.size()) text.resize(last.bytes.size());
        std::memcpy(last.bytes.data(), text.data(), text.size());
        last.length = text.size();
        signalState.lastScreenIndex.store(index);
    }

    static bool stillReadable() {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        return ::poll(&input, 1, 0) > 0;
    }

    // A byte for the key reader, true; or the input's end, or an error reading it, which is
    // named on standard error once the terminal is handed back. Only where the input is
    // readable: after a hang-up or an error the read does not block.
    bool readRaw() {
        unsigned char byte = 0;
        const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
        if (got == 1) {
            keys_.pushBack(byte);
            return true;
        }
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) return false;
        if (got < 0) readError_ = errno;
        inputEnded_ = true;
        return false;
    }

    // ncurses drops the errors of its own writes, so the terminal is asked after each update:
    // a write of nothing fails too on a terminal that can no longer be written (EIO once it
    // has gone away).
    void endIfUnwritable() {
        const int errorNumber = writeErrorNow();
        if (errorNumber == 0) return;
        if (!ended_) handBack();
        throw OutputFailed{errorNumber};
    }
    int writeErrorNow() const {
        if (::write(signalState.ttyFd, "", 0) == 0 || errno == EINTR || errno == EAGAIN) return 0;
        return errno;
    }

    // Suspension, resizing and continuing, which the handlers only note.
    void serviceSignals() {
        if (signalState.suspendRequested.exchange(false)) suspend();
        bool repaint = signalState.continued.exchange(false);
        if (signalState.resized.exchange(false)) {
            if (!resizeCurses(currentTerminalSize(signalState.ttyFd))) {
                // Only its memory can fail it, and then there is no screen to show.
                handBack();
                throw OutputFailed{ENOMEM};
            }
            repaint = true;
        }
        if (repaint) {
            painter_.repaintAll();
            shown();
        }
    }

    void suspend() {
        painter_.resetCursorShape();
        endwin();
        signalState.handedBack.store(true);
        struct sigaction stop {};
        stop.sa_handler = SIG_DFL;
        sigemptyset(&stop.sa_mask);
        struct sigaction ours {};
        sigaction(SIGTSTP, &stop, &ours);
        std::raise(SIGTSTP);
        sigaction(SIGTSTP, &ours, nullptr);
        // Continued in the background (bg, or the SIGCONT of a kill): the terminal's modes again
        // stop the run (SIGTTOU) until it is in the foreground, before anything is written to the
        // shell's screen.
        reset_prog_mode();
        signalState.continued.store(true);  // repaint whether or not SIGCONT was seen yet
        painter_.forgetCursor();
    }

    void drainWakePipe() {
        char bytes[64];
        while (::read(signalState.wakeRead, bytes, sizeof bytes) > 0) {
        }
    }

    // The terminal's modes back as they were, the last screen left standing above the cursor,
    // the signals as they were; 0, or the error of the write that failed.
    int handBack() {
        ended_ = true;
        speakerOff();
        const std::string lastScreen = painter_.lastScreenText(true);
        painter_.resetCursorShape();
        endwin();
        // curses drops the errors of its writes: the hand-back's bytes (attributes, cursor,
        // keypad, the normal screen) go again through a write whose failure is seen. Given
        // twice, they change nothing.
        int writeError =
            writeAll(signalState.ttyFd, signalState.handBack.data(), signalState.handBackLength);
        if (writeError == 0) {
            writeError = writeAll(signalState.ttyFd, lastScreen.data(), lastScreen.size());
        }
        if (dropTypeahead_) tcflush(STDIN_FILENO, TCIFLUSH);
        tcsetattr(signalState.ttyFd, TCSADRAIN, &signalState.savedTermios);
        signalState.handedBack.store(true);
        disarmBreakTimer();
        restoreSignals(oldActions_);
        // A terminal that has gone away fails both ways; its write error alone is told, once.
        if (readError_ != 0 && writeError == 0 && writeErrorNow() == 0) {
            std::fprintf(stderr, "brisalven: cannot read the terminal: %s\n",
                         std::strerror(readError_));
        }
        delscreen(cursesScreen_);
        cursesScreen_ = nullptr;
        ::close(signalState.wakeRead);
        ::close(signalState.wakeWrite);
        signalState.wakeRead = signalState.wakeWrite = -1;
        signalState.pendingBreak = nullptr;
        return writeError;
    }

    SCREEN* cursesScreen_;
    SavedSignalActions oldActions_;
    KeyReader keys_;
    Painter painter_;
    std::optional<Key> keyAhead_;
    bool inputEnded_ = false;
    int readError_ = 0;
    bool dropTypeahead_ = false;
    bool ended_ = false;
};

}  // namespace

std::unique_ptr<Host> hostOverStartedTerminal(SCREEN* cursesScreen,
                                              const SavedSignalActions& oldActions) {
    return std::make_unique<TerminalHost>(cursesScreen, oldActions);
}

}  // namespace brisalven

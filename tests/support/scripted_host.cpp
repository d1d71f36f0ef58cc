/*
 * Plays a queue of scripted items back to the console and records what it shows and sounds. The
 * queueing calls append items, and waitKey, waitUntil and takeCodesAhead remove them from the
 * front, so one script drives key reads and timed waits alike. Time moves only when a wait reaches
 * its deadline, and speaker events are stamped with that clock.
 */
#include "support/scripted_host.h"

#include <algorithm>

namespace brisalven::testing {

ScriptedHost& ScriptedHost::type(std::string_view text) {
    for (const char c : text) press(static_cast<std::uint8_t>(c));
    return *this;
}

ScriptedHost& ScriptedHost::press(std::uint8_t code) {
    return press(characterKey(code));
}

ScriptedHost& ScriptedHost::press(Key key) {
    script_.emplace_back(key);
    return *this;
}

ScriptedHost& ScriptedHost::pressExtended(std::uint8_t scanCode) {
    return press(extendedKey(scanCode));
}

ScriptedHost& ScriptedHost::paste(const std::vector<Key>& keys) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i == 0) {
            script_.emplace_back(keys[i]);
        } else {
            script_.emplace_back(WaitingKey{keys[i]});
        }
    }
    return *this;
}

ScriptedHost& ScriptedHost::pressBreak() {
    script_.emplace_back(BreakPress{});
    return *this;
}

std::optional<Key> ScriptedHost::waitKey(const PendingBreak& pendingBreak,
                                         std::optional<HostTime> deadline) {
    ++keyWaits_;
    // Tested before the script is touched, so a break already pending leaves the next key queued.
    // The wait has been counted by then.
    if (pendingBreak.isPending()) return std::nullopt;
    if (script_.empty()) {
        if (!deadline) return characterKey(BreakCode);
        // A deadline already past must not turn the clock back: at 500, a deadline of 300 leaves
        // 500.
        now_ = std::max(now_, *deadline);
        return std::nullopt;
    }
    const ScriptItem item = script_.front();
    script_.pop_front();
    if (std::holds_alternative<BreakPress>(item)) {
        pendingBreak_.raise();
        toneOff();
        return std::nullopt;
    }
    if (const auto* waiting = std::get_if<WaitingKey>(&item)) return waiting->key;
    return std::get<Key>(item);
}

bool ScriptedHost::waitUntil(HostTime deadline, const PendingBreak& pendingBreak) {
    // Only a break at the very front cuts the wait short; a key there stays queued for a later
    // read.
    if (!script_.empty() && std::holds_alternative<BreakPress>(script_.front())) {
        script_.pop_front();
        pendingBreak_.raise();
        toneOff();
    }
    // The break is raised on the member but tested through the parameter, so both must be the same
    // PendingBreak for it to end this wait.
    if (pendingBreak.isPending()) return false;
    now_ = std::max(now_, deadline);
    return true;
}

std::size_t ScriptedHost::takeCodesAhead(std::span<std::uint8_t> codes) {
    std::size_t taken = 0;
    // keyWaiting is false for a BreakPress, so the std::get below only meets a Key.
    while (taken < codes.size() && keyWaiting()) {
        const auto* waiting = std::get_if<WaitingKey>(&script_.front());
        const Key key = waiting != nullptr ? waiting->key : std::get<Key>(script_.front());
        // An extended key has code 0 and its scan code does not fit in codes, so it stays queued
        // for waitKey.
        if (key.code == 0) break;
        codes[taken++] = key.code;
        script_.pop_front();
    }
    return taken;
}

bool ScriptedHost::keyWaiting() {
    if (script_.empty()) return false;
    if (std::holds_alternative<WaitingKey>(script_.front())) return true;
    return typedAhead_ && std::holds_alternative<Key>(script_.front());
}

void ScriptedHost::takeScrolledOffRows(Screen& screen) {
    scrolledOffRows_.insert(scrolledOffRows_.end(), screen.scrolledOffRows.begin(),
                            screen.scrolledOffRows.end());
    screen.scrolledOffRows.clear();
}

void ScriptedHost::present(Screen& screen) {
    ++presentCount_;
    takeScrolledOffRows(screen);
    if (onPresent) onPresent(screen);
}

void ScriptedHost::endRun(Screen& screen) {
    ++endRunCount_;
    takeScrolledOffRows(screen);
    endScreen_ = screen;
    // Clears the bell in the kept copy alone; the caller's screen keeps its own.
    endScreen_->bell = nullptr;
}

void ScriptedHost::toneOn(Tone tone) {
    speakerEvents_.push_back({now_, tone.frequencyHz});
    startedTones_.push_back(tone);
}

void ScriptedHost::toneOff() {
    speakerEvents_.push_back({now_, 0});
}

std::vector<int> ScriptedHost::toneEvents() const {
    std::vector<int> frequencies;
    for (const SpeakerEvent& event : speakerEvents_) frequencies.push_back(event.frequencyHz);
    return frequencies;
}

std::vector<int> ScriptedHost::tonesStarted() const {
    std::vector<int> started = toneEvents();
    // Zeros mark silences, so {1000, 0, 440, 0} becomes {1000, 440}.
    std::erase(started, 0);
    return started;
}

int ScriptedHost::refusalsStarted() const {
    const std::vector<int> started = tonesStarted();
    return static_cast<int>(std::count(started.begin(), started.end(), 1000));
}

void ScriptedHost::clearToneEvents() {
    speakerEvents_.clear();
    startedTones_.clear();
}

}  // namespace brisalven::testing

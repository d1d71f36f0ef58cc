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

ScriptedHost& ScriptedHost::pressBreak() {
    script_.emplace_back(BreakPress{});
    return *this;
}

std::optional<Key> ScriptedHost::waitKey(const PendingBreak& pendingBreak) {
    ++keyWaits_;
    if (pendingBreak.isPending()) return std::nullopt;
    if (script_.empty()) return characterKey(BreakCode);
    const ScriptItem item = script_.front();
    script_.pop_front();
    if (std::holds_alternative<BreakPress>(item)) {
        pendingBreak_.raise();
        toneOff();
        return std::nullopt;
    }
    return std::get<Key>(item);
}

bool ScriptedHost::keyWaiting() {
    return !script_.empty() && std::holds_alternative<Key>(script_.front());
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
    endScreen_->bell = nullptr;
}

void ScriptedHost::toneOn(int frequencyHz) {
    {
        std::lock_guard lock(speakerMutex_);
        toneEvents_.push_back(frequencyHz);
    }
    speakerChanged_.notify_all();
}

void ScriptedHost::toneOff() {
    {
        std::lock_guard lock(speakerMutex_);
        toneEvents_.push_back(0);
    }
    speakerChanged_.notify_all();
}

std::vector<int> ScriptedHost::toneEvents() const {
    std::lock_guard lock(speakerMutex_);
    return toneEvents_;
}

void ScriptedHost::awaitToneEvents(std::size_t count) const {
    std::unique_lock lock(speakerMutex_);
    speakerChanged_.wait(lock, [&] { return toneEvents_.size() >= count; });
}

std::vector<int> ScriptedHost::tonesStarted() const {
    std::vector<int> started = toneEvents();
    std::erase(started, 0);
    return started;
}

int ScriptedHost::refusalsStarted() const {
    const std::vector<int> started = tonesStarted();
    return static_cast<int>(std::count(started.begin(), started.end(), 1000));
}

void ScriptedHost::clearToneEvents() {
    std::lock_guard lock(speakerMutex_);
    toneEvents_.clear();
}

}  // namespace brisalven::testing

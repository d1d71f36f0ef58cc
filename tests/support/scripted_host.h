#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console/host.h"
#include "console/pc_keys.h"
#include "console/screen.h"

namespace brisalven::testing {

// A speaker event: a tone's frequency from `at` on, or 0 where the speaker falls silent.
struct SpeakerEvent {
    HostTime at{};
    int frequencyHz = 0;
    friend bool operator==(const SpeakerEvent&, const SpeakerEvent&) = default;
};

// A Host for tests: types the keys of a script, records what the console shows and what the
// speaker plays. Its clock is stepped: it stands still while keys are typed and jumps to each
// deadline that the console waits for, so that tones take no time and every time is exact.
class ScriptedHost : public Host {
  public:
    // The break of the script is raised on this PendingBreak, as the terminal's signal handler
    // would: raise it and silence the speaker.
    explicit ScriptedHost(PendingBreak& pendingBreak) : pendingBreak_(pendingBreak) {}

    // The script, in order. type() queues each character as its code (scan code 0).
    ScriptedHost& type(std::string_view text);
    ScriptedHost& press(std::uint8_t code);
    ScriptedHost& press(Key key);
    ScriptedHost& pressExtended(std::uint8_t scanCode);  // code 0 with a scan code
    // Keys that arrive together, as a paste does: the first is typed while the console waits,
    // the others are already waiting (keyWaiting) when it comes to read them. Keys pressed one
    // by one are typed alone.
    ScriptedHost& paste(const std::vector<Key>& keys);
    // Ctrl+Break pressed while the console waits, for the next key of the script or for a tone.
    ScriptedHost& pressBreak();

    std::size_t itemsLeft() const { return script_.size(); }

    // Keys pressed come one at a time, each once the console waits for it, as a person types
    // them, so the console shows the screen before every key. Typed ahead, they are all there
    // at once, as from a pipe: keyWaiting tells so while the script has a key next. Keys
    // waiting, pasted or typed ahead, are handed over by takeCodesAhead by the batch, up to the
    // script's next break or extended key.
    ScriptedHost& typeAhead() {
        typedAhead_ = true;
        return *this;
    }

    // Host. Once the script has run out, waitKey lets the time run to each deadline it is given,
    // and then gives code 3, as the end of input does.
    std::optional<Key> waitKey(const PendingBreak& pendingBreak,
                               std::optional<HostTime> deadline) override;
    bool keyWaiting() override;
    std::size_t takeCodesAhead(std::span<std::uint8_t> codes) override;
    void present(Screen& screen) override;
    void endRun(Screen& screen) override;
    HostTime now() override { return now_; }
    bool waitUntil(HostTime deadline, const PendingBreak& pendingBreak) override;
    void toneOn(Tone tone) override;
    void toneOff() override;

    // What was shown.
    int presentCount() const { return presentCount_; }
    int keyWaits() const { return keyWaits_; }
    int endRunCount() const { return endRunCount_; }
    // The screen handed to endRun, the last one first.
    const std::optional<Screen>& endScreen() const { return endScreen_; }
    // Rows that scrolled off the top, taken at each present and at the end, oldest first.
    const std::vector<ScreenRow>& scrolledOffRows() const { return scrolledOffRows_; }
    // Called at each present, right before the console waits or when a bell starts.
    std::function<void(const Screen&)> onPresent;

    // What the speaker did, in order, with the time of each event.
    const std::vector<SpeakerEvent>& speakerEvents() const { return speakerEvents_; }
    // The same without the times: the frequency of each toneOn, 0 for each toneOff.
    std::vector<int> toneEvents() const;
    // The toneOn events alone.
    std::vector<int> tonesStarted() const;
    // The tones of the toneOn events, whole.
    const std::vector<Tone>& startedTones() const { return startedTones_; }
    // The refusal beeps begun: toneOn events of 1000 Hz.
    int refusalsStarted() const;
    void clearToneEvents();

  private:
    struct BreakPress {};
    struct WaitingKey {
        Key key;
    };
    using ScriptItem = std::variant<Key, WaitingKey, BreakPress>;

    void takeScrolledOffRows(Screen& screen);

    PendingBreak& pendingBreak_;
    std::deque<ScriptItem> script_;
    bool typedAhead_ = false;
    int presentCount_ = 0;
    int keyWaits_ = 0;
    int endRunCount_ = 0;
    std::optional<Screen> endScreen_;
    std::vector<ScreenRow> scrolledOffRows_;
    HostTime now_{};
    std::vector<SpeakerEvent> speakerEvents_;
    std::vector<Tone> startedTones_;
};

// Keys by name: character codes, and extended keys as code 0 with their scan code.
inline constexpr Key Enter = characterKey(EnterCode);
inline constexpr Key Backspace = characterKey(BackspaceCode);
inline constexpr Key TabKey = characterKey(TabCode);
inline constexpr Key Esc = characterKey(EscCode);
inline constexpr Key CtrlC = characterKey(BreakCode);
inline constexpr Key CtrlE = characterKey(CtrlEndCode);
inline constexpr Key CtrlN = characterKey(EndCode);
inline constexpr Key CtrlR = characterKey(InsertCode);
inline constexpr Key LeftArrow = extendedKey(LeftScanCode);
inline constexpr Key RightArrow = extendedKey(RightScanCode);
inline constexpr Key DelKey = extendedKey(DeleteScanCode);
inline constexpr Key EndKey = extendedKey(EndScanCode);
inline constexpr Key CtrlEnd = extendedKey(CtrlEndScanCode);
inline constexpr Key InsKey = extendedKey(InsertScanCode);
inline constexpr Key HomeKey = extendedKey(HomeScanCode);
inline constexpr Key CtrlHome = extendedKey(CtrlHomeScanCode);
inline constexpr Key UpArrow = extendedKey(UpScanCode);
inline constexpr Key DownArrow = extendedKey(DownScanCode);
inline constexpr Key CtrlLeft = extendedKey(CtrlLeftScanCode);
inline constexpr Key CtrlRight = extendedKey(CtrlRightScanCode);
inline constexpr Key CtrlPgDn = extendedKey(CtrlPageDownScanCode);
inline constexpr Key ScanCode1C = extendedKey(EnterScanCode);
inline constexpr Key F1 = extendedKey(F1ScanCode);
inline constexpr Key PgUp = extendedKey(PageUpScanCode);
inline constexpr Key AltX = extendedKey(AltXScanCode);

inline constexpr Key code(std::uint8_t c) {
    return Key{c, 0};
}

// A key script written as texts and keys: {"12", LeftArrow, "3", Enter}.
struct Keys {
    struct Item {
        Item(const char* text) : keys(text) {}
        Item(std::string_view text) : keys(text) {}
        Item(const std::string& text) : keys(std::string_view(text)) {}
        Item(Key key) : keys(key) {}
        std::variant<std::string_view, Key> keys;
    };
    Keys(std::initializer_list<Item> items) {
        for (const Item& item : items) {
            if (const Key* key = std::get_if<Key>(&item.keys)) {
                keys.push_back(*key);
            } else {
                for (const char c : std::get<std::string_view>(item.keys)) {
                    keys.push_back(code(static_cast<std::uint8_t>(c)));
                }
            }
        }
    }
    std::vector<Key> keys;
};

// Queues the keys on the host, in order, each typed alone.
inline void script(ScriptedHost& host, const Keys& keys) {
    for (const Key& key : keys.keys) host.press(key);
}

// Queues the keys on the host as one paste.
inline void paste(ScriptedHost& host, const Keys& keys) {
    host.paste(keys.keys);
}

}  // namespace brisalven::testing

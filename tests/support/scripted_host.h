#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console/host.h"
#include "console/pc_keys.h"
#include "console/screen.h"

namespace brisalven::testing {

// A Host for tests: types the keys of a script, records what the console shows and what the
// speaker plays. Keys and screens belong to the test's thread; the speaker is thread-safe
// (the tone queue drives it from its own thread).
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
    // Ctrl+Break pressed while the console waits for the next key of the script.
    ScriptedHost& pressBreak();

    std::size_t itemsLeft() const { return script_.size(); }

    // Host. waitKey gives code 3 once the script has run out, as the end of input does.
    std::optional<Key> waitKey(const PendingBreak& pendingBreak) override;
    bool keyWaiting() override;
    void present(Screen& screen) override;
    void endRun(Screen& screen) override;
    void toneOn(int frequencyHz) override;
    void toneOff() override;

    // What was shown.
    int presentCount() const { return presentCount_; }
    int keyWaits() const { return keyWaits_; }
    int endRunCount() const { return endRunCount_; }
    // The screen handed to endRun, the last one first.
    const std::optional<Screen>& endScreen() const { return endScreen_; }
    // Rows that scrolled off the top, taken at each present and at the end, oldest first.
    const std::vector<ScreenRow>& scrolledOffRows() const { return scrolledOffRows_; }
    // Called at each present, right before the console waits or after a tone started.
    std::function<void(const Screen&)> onPresent;

    // What the speaker did: the frequency of each toneOn, 0 for each toneOff, in order.
    std::vector<int> toneEvents() const;
    // Waits until the speaker has recorded at least `count` events.
    void awaitToneEvents(std::size_t count) const;
    // The toneOn events alone.
    std::vector<int> tonesStarted() const;
    // The refusal beeps begun: toneOn events of 1000 Hz.
    int refusalsStarted() const;
    void clearToneEvents();

  private:
    struct BreakPress {};
    using ScriptItem = std::variant<Key, BreakPress>;

    void takeScrolledOffRows(Screen& screen);

    PendingBreak& pendingBreak_;
    std::deque<ScriptItem> script_;
    int presentCount_ = 0;
    int keyWaits_ = 0;
    int endRunCount_ = 0;
    std::optional<Screen> endScreen_;
    std::vector<ScreenRow> scrolledOffRows_;

    mutable std::mutex speakerMutex_;
    mutable std::condition_variable speakerChanged_;
    std::vector<int> toneEvents_;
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

// Queues the keys on the host, in order.
inline void script(ScriptedHost& host, const Keys& keys) {
    for (const Key& key : keys.keys) host.press(key);
}

}  // namespace brisalven::testing

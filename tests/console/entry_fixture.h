#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console/host.h"
#include "console/line_editor.h"
#include "console/screen.h"
#include "console/tone_queue.h"
#include "support/scripted_host.h"

namespace brisalven::testing {

// Keys by name: character codes, and extended keys as code 0 with their scan code.
inline constexpr Key Enter{13, 0};
inline constexpr Key Backspace{8, 0};
inline constexpr Key TabKey{9, 0};
inline constexpr Key Esc{27, 0};
inline constexpr Key CtrlC{3, 0};
inline constexpr Key CtrlE{5, 0};
inline constexpr Key CtrlN{14, 0};
inline constexpr Key CtrlR{18, 0};
inline constexpr Key LeftArrow{0, 0x4B};
inline constexpr Key RightArrow{0, 0x4D};
inline constexpr Key DelKey{0, 0x53};
inline constexpr Key EndKey{0, 0x4F};
inline constexpr Key CtrlEnd{0, 0x75};
inline constexpr Key InsKey{0, 0x52};
inline constexpr Key HomeKey{0, 0x47};
inline constexpr Key CtrlHome{0, 0x77};
inline constexpr Key UpArrow{0, 0x48};
inline constexpr Key DownArrow{0, 0x50};
inline constexpr Key CtrlLeft{0, 0x73};
inline constexpr Key CtrlRight{0, 0x74};
inline constexpr Key CtrlPgDn{0, 0x76};
inline constexpr Key ScanCode1C{0, 0x1C};
inline constexpr Key F1{0, 0x3B};
inline constexpr Key PgUp{0, 0x49};
inline constexpr Key AltX{0, 0x2D};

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

inline void script(ScriptedHost& host, const Keys& keys) {
    for (const Key& key : keys.keys) host.press(key);
}

// The pieces of an entry without a Console around them. Tones take no time.
struct EntryFixture {
    PendingBreak pendingBreak;
    ScriptedHost host{pendingBreak};
    Screen screen;
    ToneQueue tones{host, pendingBreak, ToneClock{std::chrono::nanoseconds{0}, false}};
    LineEditor editor;
    EntryDevices devices{screen, host, pendingBreak, tones};

    EntryFixture() {
        screen.bell = [this] { tones.play(BellTone); };
    }
};

}  // namespace brisalven::testing

/*
 * Feeds KeyReader scripted input in place of a terminal and compares the keys it gives. A script
 * is a list of Typed values, each with its delay; keysOf plays it through a source function that
 * answers ERR when the next input is not due within the wait asked for. Time is counted down in
 * the script and not slept, so the tests around the Esc delay give the same result on a slow
 * machine.
 */
#include "platform/terminal/key_reader.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "console/pc_keys.h"

namespace brisalven {
namespace {

constexpr int EscDelayMs = 25;

// One input of the fake terminal: a byte or key code, and how long after the one before it
// comes.
struct Typed {
    int value;
    int afterMs = 0;
};

// The keys a script of input gives, read as the host reads them.
std::vector<Key> keysOf(std::vector<Typed> script, bool utf8 = true) {
    std::deque<Typed> pending(script.begin(), script.end());
    auto source = [&pending](int timeoutMs) {
        if (pending.empty()) return ERR;
        // With a wait of 25 ms, an input due after 25 is handed over, while one due after 26 gives
        // ERR and has 1 ms left for the next wait.
        if (pending.front().afterMs > timeoutMs) {
            pending.front().afterMs -= timeoutMs;
            if (timeoutMs == 0) pending.front().afterMs = 0;  // a later wait finds it there
            return ERR;
        }
        const int value = pending.front().value;
        pending.pop_front();
        return value;
    };
    KeyReader reader(source, utf8, ModifiedKeyCodes{}, EscDelayMs);
    std::vector<Key> keys;
    // A wait that found nothing: the key wait's poll would wait for the rest.
    for (int reads = 0; reads < 100; ++reads) {
        // No key while input is still pending just means reading again; the limit of 100 reads
        // ends the test if the script is never used up.
        if (std::optional<Key> key = reader.readKey()) {
            keys.push_back(*key);
        } else if (pending.empty()) {
            break;
        }
    }
    return keys;
}

std::vector<Typed> bytes(const std::string& text) {
    std::vector<Typed> typed;
    // The unsigned type keeps bytes above 0x7F positive. As a signed char, 0xFF would become -1,
    // which is ERR, and would read as no input.
    for (unsigned char c : text) typed.push_back({c});
    return typed;
}

Key code(int c) {
    return characterKey(static_cast<std::uint8_t>(c));
}
Key extended(std::uint8_t scanCode) {
    return extendedKey(scanCode);
}
// Input that matches no key still gives one key, this one, so a refusal can be seen and counted in
// the lists below.
const Key Refused = extendedKey(UnknownScanCode);

TEST(KeyReader, CharactersAndControlCodes) {
    // The NUL is built by length, since a literal would give an empty string. The byte 0xC3
    // promises one more byte; 'A' can't be that byte, so the broken character is refused once and
    // 'A' is still read as itself.
    const struct {
        const char* name;
        std::string input;
        std::vector<Key> keys;
    } cases[] = {
        {"digits", "12", {code('1'), code('2')}},
        {"Ctrl+\\ and Ctrl+] are the cursor keys' codes", "\x1c\x1d", {code(28), code(29)}},
        {"Backspace as DEL", "\x7f", {code(BackspaceCode)}},
        {"Ctrl+Space is no key of the PC", std::string(1, '\0'), {Refused}},
        {"UTF-8 in code page 437", "\xc3\xa9\xc2\xa3", {code(130), code(156)}},
        {"a character code page 437 lacks", "\xe2\x82\xac", {Refused}},
        {"not UTF-8",
         "\xff"
         "7",
         {Refused, code('7')}},
        {"a character cut short, and what cut it",
         "\xc3"
         "A",
         {Refused, code('A')}},
    };
    for (const auto& c : cases) EXPECT_EQ(keysOf(bytes(c.input)), c.keys) << c.name;
}

TEST(KeyReader, BeyondAsciiOutsideAUtf8LocaleIsRefused) {
    EXPECT_EQ(keysOf(bytes("\xe9"
                           "a"),
                     false),
              (std::vector<Key>{Refused, code('a')}));
}

TEST(KeyReader, EscapeSequencesReadWholeWithinTheEscDelay) {
    // The delay counts between one byte and the next, not over the whole sequence: 'D' after
    // exactly 25 ms still completes the arrow, while '~' after 26 ms comes too late and is a key
    // of its own. An unknown sequence is read to its end, so its digits don't turn into answers.
    const struct {
        const char* name;
        std::vector<Typed> input;
        std::vector<Key> keys;
    } cases[] = {
        {"Esc alone", {{EscCode}}, {code(EscCode)}},
        {"an arrow at once", bytes("\x1b[D"), {extended(LeftScanCode)}},
        {"an arrow over a slow link",
         {{EscCode}, {'[', 0}, {'D', EscDelayMs}},
         {extended(LeftScanCode)}},
        {"cut short by the Esc delay",
         {{EscCode}, {'['}, {'1'}, {'~', EscDelayMs + 1}},
         {Refused, code('~')}},
        {"Ctrl+End as xterm sends it", bytes("\x1b[1;5F"), {extended(CtrlEndScanCode)}},
        {"a sequence no key has: one refusal",
         bytes("\x1b[200~"
               "5"),
         {Refused, code('5')}},
        {"broken off by a control byte", bytes("\x1b[1\r"), {Refused, code(EnterCode)}},
        {"Alt with a letter",
         bytes("\x1b"
               "a"),
         {extended(0x1E)}},
        {"Esc, then Esc", bytes("\x1b\x1b"), {code(EscCode), code(EscCode)}},
    };
    for (const auto& c : cases) EXPECT_EQ(keysOf(c.input), c.keys) << c.name;
}

TEST(KeyReader, CursesKeyCodes) {
    // Three codes give two keys: the resize code is passed over without a refusal.
    EXPECT_EQ(keysOf({{KEY_LEFT}, {KEY_RESIZE}, {KEY_DC}}),
              (std::vector<Key>{extended(LeftScanCode), extended(DeleteScanCode)}));
    // A key code that cuts a character short is a key of its own.
    EXPECT_EQ(keysOf({{0xC3}, {KEY_LEFT}}), (std::vector<Key>{Refused, extended(LeftScanCode)}));
}

TEST(KeyReader, PushedBackInputIsReadFirstTheLastFirst) {
    auto nothing = [](int) { return ERR; };
    KeyReader reader(nothing, true, ModifiedKeyCodes{}, EscDelayMs);
    // The input pushed back last is read first, so to have '1' read before '2' the caller pushes
    // '2' first.
    reader.pushBack('2');
    reader.pushBack('1');
    EXPECT_EQ(reader.readKey(), code('1'));
    EXPECT_EQ(reader.readKey(), code('2'));
    EXPECT_EQ(reader.readKey(), std::nullopt);
}

}  // namespace
}  // namespace brisalven

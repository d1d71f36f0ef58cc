/*
 * Checks how terminal input becomes PC keys. Curses key codes and characters go through pcKeyOf;
 * the characters after an Esc go one by one through an EscapeSequenceReader, whose collected bytes
 * keyOfEscapeSequence then turns into a key. An expected Key carries either a character code or a
 * scan code, the other being 0, and scan code 0xFF stands for input that is refused. Events that
 * are no keys give std::nullopt. The last test covers how the Esc delay is read from a string.
 */
#include "platform/terminal/terminal_keys.h"

#include <curses.h>
#include <gtest/gtest.h>

namespace brisalven {
namespace {

// pcKeyOf gets the codes of these Ctrl keys as an argument, so the tests can choose their own
// without setting up a terminal. 600 to 604 lie above KEY_MAX (octal 777, 511), so they cannot
// clash with the curses constants used below.
constexpr ModifiedKeyCodes Modified{
    .ctrlLeft = 600, .ctrlRight = 601, .ctrlHome = 602, .ctrlEnd = 603, .ctrlPageDown = 604};

// The flag keeps two number ranges apart: with true the value is a curses key code, with false a
// character, so equal numbers can mean different input.
TerminalInput keyCode(int code) {
    return {true, code};
}
TerminalInput character(int c) {
    return {false, c};
}
// Code 0 marks an extended key; the scan code alone then tells which key it is.
Key extended(int scanCode) {
    return Key{0, static_cast<std::uint8_t>(scanCode)};
}
Key code(int c) {
    return Key{static_cast<std::uint8_t>(c), 0};
}

TEST(TerminalKeys, EditingKeysGiveTheirPcScanCodes) {
    // Several inputs may share one scan code: KEY_FIND and the keypad's KEY_A1 count as Home,
    // KEY_SELECT and KEY_C1 as End.
    const struct {
        TerminalInput input;
        Key key;
    } cases[] = {
        {keyCode(KEY_LEFT), extended(0x4B)},   {keyCode(KEY_RIGHT), extended(0x4D)},
        {keyCode(KEY_UP), extended(0x48)},     {keyCode(KEY_DOWN), extended(0x50)},
        {keyCode(KEY_HOME), extended(0x47)},   {keyCode(KEY_END), extended(0x4F)},
        {keyCode(KEY_IC), extended(0x52)},     {keyCode(KEY_DC), extended(0x53)},
        {keyCode(600), extended(0x73)},        {keyCode(601), extended(0x74)},
        {keyCode(602), extended(0x77)},        {keyCode(603), extended(0x75)},
        {keyCode(604), extended(0x76)},        {keyCode(KEY_FIND), extended(0x47)},
        {keyCode(KEY_SELECT), extended(0x4F)}, {keyCode(KEY_A1), extended(0x47)},
        {keyCode(KEY_C1), extended(0x4F)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pcKeyOf(c.input, Modified), c.key) << c.input.value;
    }
}

// Keys the line editor refuses must come with a scan code outside its table (47 to 77 and 1C).
TEST(TerminalKeys, OtherExtendedKeysGiveScanCodesTheEditorRefuses) {
    // F1 to F10 run on from 0x3B (F10 is 0x3B + 9 = 0x44), while F11 and F12 sit apart at 0x85 and
    // 0x86. Characters that code page 437 lacks, control 0x85 and character 0 are still keys, but
    // refused ones.
    const struct {
        TerminalInput input;
        Key key;
    } cases[] = {
        {keyCode(KEY_F(1)), extended(0x3B)},  {keyCode(KEY_F(10)), extended(0x44)},
        {keyCode(KEY_F(11)), extended(0x85)}, {keyCode(KEY_F(12)), extended(0x86)},
        {keyCode(KEY_F(13)), extended(0xFF)}, {keyCode(KEY_PPAGE), extended(0x49)},
        {keyCode(KEY_NPAGE), extended(0x51)}, {keyCode(KEY_BTAB), extended(0x0F)},
        {keyCode(KEY_SLEFT), extended(0xFF)}, {keyCode(KEY_B2), extended(0xFF)},
        {keyCode(-1), extended(0xFF)},        {character(0), extended(0xFF)},
        {character(U'€'), extended(0xFF)},    {character(0x85), extended(0xFF)},
        {character(0x1F600), extended(0xFF)}, {character(NotACharacter), extended(0xFF)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pcKeyOf(c.input, Modified), c.key) << c.input.value;
    }
    // With -1 for keys the terminal lacks, no key code matches them by accident.
    EXPECT_EQ(pcKeyOf(keyCode(KEY_LEFT), ModifiedKeyCodes{}), extended(0x4B));
}

TEST(TerminalKeys, CharactersGiveTheirCodes) {
    // Characters beyond ASCII give their code page 437 codes, so é (U+00E9) becomes 130. A line
    // feed keeps its code 10 here; only a carriage return and KEY_ENTER give 13.
    const struct {
        TerminalInput input;
        Key key;
    } cases[] = {
        {character('\r'), code(13)},       {character('\n'), code(10)},
        {character('\t'), code(9)},        {character(27), code(27)},
        {character(8), code(8)},           {character(127), code(8)},  // ^? is Backspace too
        {keyCode(KEY_BACKSPACE), code(8)}, {keyCode(KEY_ENTER), code(13)},
        {character(3), code(3)},           {character(5), code(5)},
        {character('7'), code('7')},       {character('E'), code('E')},
        {character(U'é'), code(130)},      {character(U'ü'), code(129)},
        {character(U'£'), code(156)},      {character(U'½'), code(171)},
        {character(U'░'), code(176)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pcKeyOf(c.input, Modified), c.key) << c.input.value;
    }
}

TEST(TerminalKeys, AltCombinationsAreRefused) {
    // With Alt a character gives the scan code of its key, whatever its case. The digits run from
    // 0x78 for 1 to 0x81 for 0, since 0 comes after 9 on the keyboard. Anything else is refused
    // with 0xFF, but a resize still is no key at all.
    EXPECT_EQ(pcKeyOf(character('a'), Modified, true), extended(0x1E));
    EXPECT_EQ(pcKeyOf(character('Q'), Modified, true), extended(0x10));
    EXPECT_EQ(pcKeyOf(character('m'), Modified, true), extended(0x32));
    EXPECT_EQ(pcKeyOf(character('1'), Modified, true), extended(0x78));
    EXPECT_EQ(pcKeyOf(character('0'), Modified, true), extended(0x81));
    EXPECT_EQ(pcKeyOf(character('['), Modified, true), extended(0xFF));
    EXPECT_EQ(pcKeyOf(character(U'é'), Modified, true), extended(0xFF));
    EXPECT_EQ(pcKeyOf(keyCode(KEY_LEFT), Modified, true), extended(0xFF));
    EXPECT_EQ(pcKeyOf(keyCode(KEY_RESIZE), Modified, true), std::nullopt);
}

TEST(TerminalKeys, ResizeAndMouseAreNoKeys) {
    // std::nullopt differs from a refused key: nothing was typed, so there is no key to hand on.
    EXPECT_EQ(pcKeyOf(keyCode(KEY_RESIZE), Modified), std::nullopt);
    EXPECT_EQ(pcKeyOf(keyCode(KEY_MOUSE), Modified), std::nullopt);
}

// What the reader makes of the characters after an Esc: the step of the last one, and the key
// of a complete sequence.
struct ReadSequence {
    EscapeSequenceReader::Step step;
    // Stays empty when the sequence broke off, is unfinished or was too long.
    std::optional<Key> key;
};

// Feeds the reader until it gives a step other than More, so characters after the end are not
// looked at: "[1;5F9" is Complete at the F. An empty text gives Broken, the starting value.
ReadSequence read(std::string_view afterEsc) {
    EscapeSequenceReader reader;
    EscapeSequenceReader::Step step = EscapeSequenceReader::Step::Broken;
    for (char c : afterEsc) {
        // Through unsigned char the byte 0xC3 arrives as 195; where char is signed it would
        // otherwise be negative.
        step = reader.add(static_cast<unsigned char>(c));
        if (step != EscapeSequenceReader::Step::More) break;
    }
    std::optional<Key> key;
    // A sequence past the reader's limit also ends Complete, so the step alone does not show that
    // its bytes can be looked up.
    if (step == EscapeSequenceReader::Step::Complete && !reader.tooLong) {
        key = keyOfEscapeSequence(reader.bytes);
    }
    return {step, key};
}

constexpr auto Complete = EscapeSequenceReader::Step::Complete;
constexpr auto More = EscapeSequenceReader::Step::More;
constexpr auto Broken = EscapeSequenceReader::Step::Broken;

TEST(EscapeSequences, CommonFormsGiveTheirPcKeys) {
    // The second parameter names the modifiers: 5 is Ctrl, so "[1;5C" is Ctrl+Right, and 1 is
    // none, so "[1;1F" is plain End. 2 (Shift) and 3 (Alt) are refused.
    const struct {
        std::string_view afterEsc;
        Key key;
    } cases[] = {
        // The cursor keys in either cursor-key mode, plain and with Ctrl.
        {"[A", extended(0x48)},
        {"[B", extended(0x50)},
        {"[C", extended(0x4D)},
        {"[D", extended(0x4B)},
        {"OA", extended(0x48)},
        {"OD", extended(0x4B)},
        {"[1;5C", extended(0x74)},
        {"[1;5D", extended(0x73)},
        {"[5D", extended(0xFF)},
        {"Oc", extended(0x74)},
        {"Od", extended(0x73)},
        // Home and End in their several forms, and their Ctrl forms.
        {"[H", extended(0x47)},
        {"[F", extended(0x4F)},
        {"OH", extended(0x47)},
        {"OF", extended(0x4F)},
        {"[1~", extended(0x47)},
        {"[4~", extended(0x4F)},
        {"[7~", extended(0x47)},
        {"[8~", extended(0x4F)},
        {"[1;5H", extended(0x77)},
        {"[1;5F", extended(0x75)},
        {"[4;5~", extended(0x75)},
        {"[1;1F", extended(0x4F)},
        // The editing keys.
        {"[2~", extended(0x52)},
        {"[3~", extended(0x53)},
        {"[5~", extended(0x49)},
        {"[6~", extended(0x51)},
        {"[6;5~", extended(0x76)},
        {"[Z", extended(0x0F)},
        // Function keys.
        {"OP", extended(0x3B)},
        {"OS", extended(0x3E)},
        {"[11~", extended(0x3B)},
        {"[15~", extended(0x3F)},
        {"[17~", extended(0x40)},
        {"[21~", extended(0x44)},
        {"[23~", extended(0x85)},
        {"[24~", extended(0x86)},
        // The keypad in application mode.
        {"OM", code(13)},
        {"Op", code('0')},
        {"Oy", code('9')},
        {"Oj", code('*')},
        {"On", code('.')},
        {"OX", code('=')},
        // Shift, Alt and the other modifiers, and forms no key sends: refused.
        {"[1;2D", extended(0xFF)},
        {"[1;3F", extended(0xFF)},
        {"[2;5~", extended(0xFF)},
        {"[1;5A", extended(0xFF)},
        {"[200~", extended(0xFF)},
        {"[201~", extended(0xFF)},
        {"[9~", extended(0xFF)},
        {"[2;1;5~", extended(0xFF)},
        {"[?1~", extended(0xFF)},
        {"[2 q", extended(0xFF)},
        {"[1Z", extended(0xFF)},
        {"[E", extended(0xFF)},
        {"O5D", extended(0xFF)},
        {"Oz", extended(0xFF)},
        {"[1234~", extended(0xFF)},
    };
    for (const auto& c : cases) {
        const ReadSequence got = read(c.afterEsc);
        // Refused sequences must be Complete as well: they are consumed whole and count as one
        // key, rather than leaving their tail to be read as typed characters.
        EXPECT_EQ(got.step, Complete) << c.afterEsc;
        EXPECT_EQ(got.key, c.key) << c.afterEsc;
    }
}

TEST(EscapeSequences, EndAtTheirFinalByteOrBreakOff) {
    // Parameters may be followed by intermediate characters such as the space in "[2 ", after
    // which a digit no longer fits. Control characters, DEL and bytes above 0x7F break a sequence
    // off wherever they come.
    const struct {
        std::string_view afterEsc;
        EscapeSequenceReader::Step step;
    } cases[] = {
        {"[", More},       {"[1", More},         {"[1;5", More},   {"[2 ", More},
        {"O", More},       {"[1;5F9", Complete}, {"[1\r", Broken}, {"[1\x1b", Broken},
        {"[\x7f", Broken}, {"[2 3", Broken},     {"O\t", Broken},  {"a", Broken},
        {"\x1b", Broken},  {"[\xc3", Broken},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.afterEsc).step, c.step) << c.afterEsc;
    // A long one is read to its end, and refused.
    EscapeSequenceReader reader;
    // All 101 characters must give More, even beyond what the reader keeps; giving up early would
    // leave the remaining digits to pass for typed ones.
    for (char c : std::string("[") + std::string(100, '1')) {
        EXPECT_EQ(reader.add(c), More);
    }
    EXPECT_EQ(reader.add('~'), Complete);
    EXPECT_TRUE(reader.tooLong);
}

TEST(EscDelay, FromTheEnvironmentWhenAWholeNumber) {
    // Whole numbers from 0 to 10000 are taken as they are. All else gives the default of 25: no
    // value, an empty one, a sign, a leading blank, a trailing unit or a number above the limit.
    const struct {
        const char* value;
        int delayMs;
    } cases[] = {
        {nullptr, 25}, {"", 25},   {"100", 100}, {"0", 0},    {"10000", 10000},
        {"10001", 25}, {"-5", 25}, {"40ms", 25}, {" 40", 25}, {"abc", 25},
    };
    // Streaming a null char pointer is undefined, so the message names the unset case itself.
    for (const auto& c : cases)
        EXPECT_EQ(escDelayOf(c.value), c.delayMs) << (c.value ? c.value : "unset");
}

}  // namespace
}  // namespace brisalven

#include "platform/terminal/key_reader.h"

#include <curses.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "console/pc_keys.h"
#include "console/utf8.h"

namespace brisalven {
namespace {

constexpr int FirstNonAscii = 0x80;

}  // namespace

KeyReader::KeyReader(TerminalInputSource source, bool utf8, ModifiedKeyCodes modified,
                     int escDelayMs)
    : source_(std::move(source)), utf8_(utf8), modified_(modified), escDelayMs_(escDelayMs) {}

int KeyReader::readByte(int timeoutMs) {
    if (!pushedBack_.empty()) {
        const int input = pushedBack_.back();
        pushedBack_.pop_back();
        return input;
    }
    return source_(timeoutMs);
}

std::optional<TerminalInput> KeyReader::readInput(int timeoutMs) {
    const int first = readByte(timeoutMs);
    if (first == ERR) return std::nullopt;
    if (first >= KEY_MIN) return TerminalInput{true, first};
    if (first < FirstNonAscii) return TerminalInput{false, first};
    if (!utf8_) return TerminalInput{false, NotACharacter};
    std::uint8_t bytes[4] = {static_cast<std::uint8_t>(first)};
    std::size_t size = 1;
    for (;;) {
        const Utf8Character character = decodeUtf8(bytes, size);
        if (character.kind == Utf8Character::Kind::Complete) {
            return TerminalInput{false, static_cast<int>(character.codePoint)};
        }
        if (character.kind == Utf8Character::Kind::Invalid) {
            // Refused as one; what did not fit is read again as keys of its own.
            for (std::size_t i = size; i-- > std::max<std::size_t>(character.length, 1);) {
                pushBack(bytes[i]);
            }
            return TerminalInput{false, NotACharacter};
        }
        const int next = readByte(escDelayMs_);
        if (next == ERR) return TerminalInput{false, NotACharacter};
        if (next >= KEY_MIN) {
            pushBack(next);
            return TerminalInput{false, NotACharacter};
        }
        bytes[size++] = static_cast<std::uint8_t>(next);
    }
}

std::optional<Key> KeyReader::readKey() {
    for (;;) {
        std::optional<TerminalInput> input = readInput();
        if (!input) return std::nullopt;
        if (!input->isKeyCode && input->value == EscCode) return keyAfterEsc();
        if (std::optional<Key> key = pcKeyOf(*input, modified_)) return key;
    }
}

// Esc alone, an escape sequence that terminfo does not name, or Alt with the key that came with
// it at once.
Key KeyReader::keyAfterEsc() {
    std::optional<TerminalInput> next = readInput();
    if (next && !next->isKeyCode && (next->value == '[' || next->value == 'O')) {
        return escapeSequenceKey(next->value);
    }
    if (next && (next->isKeyCode || (next->value >= ' ' && next->value != DeleteCode))) {
        if (std::optional<Key> key = pcKeyOf(*next, modified_, true)) return *key;
    } else if (next) {
        pushBack(next->value);
    }
    return characterKey(EscCode);
}

// The whole sequence as one key, its bytes arriving at most the Esc delay apart; cut short, it
// is refused once, and what cut it short is a key of its own.
Key KeyReader::escapeSequenceKey(int introducer) {
    EscapeSequenceReader reader;
    reader.add(introducer);
    for (;;) {
        const int next = readByte(escDelayMs_);
        if (next == ERR) return extendedKey(UnknownScanCode);
        const EscapeSequenceReader::Step step =
            next >= FirstNonAscii ? EscapeSequenceReader::Step::Broken : reader.add(next);
        switch (step) {
            case EscapeSequenceReader::Step::More:
                continue;
            case EscapeSequenceReader::Step::Complete:
                if (reader.tooLong) return extendedKey(UnknownScanCode);
                return keyOfEscapeSequence(reader.bytes);
            case EscapeSequenceReader::Step::Broken:
                pushBack(next);
                return extendedKey(UnknownScanCode);
        }
    }
}

}  // namespace brisalven

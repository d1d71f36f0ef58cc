/*
 * Copies text while spelling out what could act on a terminal. appendVisibleText moves through the
 * input by runs of printable ASCII, by single bytes or by whole UTF-8 characters, and each pass
 * advances `at`, so the loop ends.
 */
#include "estimator/visible_text.h"

#include <cstddef>
#include <cstdint>

#include "console/utf8.h"
#include "runtime/byte_words.h"

namespace brisalven {

namespace {

constexpr char Digits[] = "0123456789ABCDEF";

void appendHex(std::string& out, char32_t value, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += Digits[(value >> shift) & 0xF];
}

}  // namespace

bool actsOnTerminal(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code < 0xA0) || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

void appendVisibleText(std::string& out, std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t at = 0;
    while (at < text.size()) {
        // A run of printable ASCII, most of any text, is taken as it stands in one piece.
        const std::size_t plain = printableAsciiEnd(text, at);
        if (plain > at) {
            out.append(text.substr(at, plain - at));
            at = plain;
            continue;
        }
        const Utf8Character character = decodeUtf8(bytes + at, text.size() - at);
        // ASCII characters left over from the run above share the byte form with invalid bytes: a
        // tab becomes \x09. An invalid sequence gives up one byte, so decoding resumes at the next
        // and a valid character after it is kept.
        if (character.kind != Utf8Character::Kind::Complete || character.codePoint < 0x80) {
            const std::uint8_t byte = bytes[at++];
            if (byte >= 0x80 || actsOnTerminal(byte)) {
                out += "\\x";
                appendHex(out, byte, 2);
            } else {
                out += static_cast<char>(byte);
            }
            continue;
        }
        if (actsOnTerminal(character.codePoint)) {
            out += "\\u";
            // Four digits are enough, since the highest code actsOnTerminal accepts is U+2069.
            appendHex(out, character.codePoint, 4);
        } else {
            out.append(text.substr(at, character.length));
        }
        at += character.length;
    }
}

std::string visibleText(std::string_view text) {
    std::string out;
    appendVisibleText(out, text);
    return out;
}

}  // namespace brisalven

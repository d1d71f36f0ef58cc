#include "estimator/json_text.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/utf8.h"

namespace brisalven {

namespace {

// The bytes a JSON string holds as they are: printable ASCII but the quote and the backslash.
constexpr std::array<bool, 256> PassesAsItIs = [] {
    std::array<bool, 256> passes{};
    for (int code = 0x20; code < 0x7F; ++code) passes[code] = code != '"' && code != '\\';
    return passes;
}();

}  // namespace

bool isPlainJsonText(std::string_view text) {
    for (const char c : text)
        if (!PassesAsItIs[static_cast<std::uint8_t>(c)]) return false;
    return true;
}

void appendJsonText(std::string& out, std::string_view text) {
    constexpr char Digits[] = "0123456789abcdef";
    out += '"';
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t at = 0;
    while (at < text.size()) {
        // A run of plain bytes, copied at once: most strings are one.
        std::size_t plainEnd = at;
        while (plainEnd < text.size() && PassesAsItIs[bytes[plainEnd]]) ++plainEnd;
        if (plainEnd != at) {
            out.append(text.data() + at, plainEnd - at);
            at = plainEnd;
            continue;
        }
        const std::uint8_t code = bytes[at];
        if (code == '"' || code == '\\') {
            out += '\\';
            out += static_cast<char>(code);
            ++at;
        } else if (code < 0x80) {
            out += "\\u00";
            out += Digits[code >> 4];
            out += Digits[code & 0xF];
            ++at;
        } else {
            const Utf8Character character = decodeUtf8(bytes + at, text.size() - at);
            if (character.kind == Utf8Character::Kind::Complete && character.codePoint < 0xA0) {
                // A C1 control, which a terminal may take as one: the same string, escaped.
                out += "\\u00";
                out += Digits[character.codePoint >> 4];
                out += Digits[character.codePoint & 0xF];
                at += character.length;
            } else if (character.kind == Utf8Character::Kind::Complete) {
                out.append(text.substr(at, character.length));
                at += character.length;
            } else {
                out += "\\ufffd";
                ++at;
            }
        }
    }
    out += '"';
}

}  // namespace brisalven

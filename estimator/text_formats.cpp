/*
 * Appends JSON structure, numbers and CSV fields to strings. JsonWriter keeps one `first` flag for
 * all levels: open sets it, item and close clear it, and item uses it to decide on the comma. The
 * caller must announce a nested container with key or item before opening it.
 */
#include "estimator/text_formats.h"

#include <iterator>

#include "number/format_number.h"

namespace brisalven {

void JsonWriter::lineBreak() {
    if (!indented) return;
    out += '\n';
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

void JsonWriter::open(char bracket) {
    out += bracket;
    ++depth;
    first = true;
}

// The depth drops first, so the bracket lines up with its opener's line. An empty container gets
// no line break and stays "{}".
void JsonWriter::close(char bracket) {
    --depth;
    if (!first) lineBreak();
    out += bracket;
    first = false;
}

void JsonWriter::item() {
    if (!first) out += ',';
    lineBreak();
    first = false;
}

void JsonWriter::key(std::string_view name) {
    item();
    appendJsonText(out, name);
    out += indented ? ": " : ":";
}

void JsonWriter::number(Single value) {
    char digits[NumberTextRoom];
    out.append(digits, formatNumberInto(value, digits, NumberSpelling::Machine));
}

std::string machineNumber(Single value) {
    char text[NumberTextRoom];
    return std::string(text, formatNumberInto(value, text, NumberSpelling::Machine));
}

void appendDecimal(std::string& out, int value) {
    char digits[12];  // a sign and the ten digits of the largest magnitude
    char* at = std::end(digits);
    // Negated as unsigned, because the smallest int has no positive int counterpart: -2147483648
    // gives 2147483648.
    unsigned magnitude =
        value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    // The digits come out last to first, filling the buffer from its end; testing after the body
    // lets 0 write "0".
    do {
        *--at = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--at = '-';
    out.append(at, std::end(digits));
}

std::string decimalText(int value) {
    std::string digits;
    appendDecimal(digits, value);
    return digits;
}

void appendCsvField(std::string& out, std::string_view text) {
    // A loop of its own: find_first_of looks each character up in the set by a call.
    bool plain = true;
    for (const char c : text) plain &= c != ',' && c != '"' && c != '\r' && c != '\n';
    if (plain) {
        out += text;
        return;
    }
    // A quote inside is doubled: a"b becomes "a""b".
    out += '"';
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

std::string csvField(std::string_view text) {
    std::string field;
    appendCsvField(field, text);
    return field;
}

}  // namespace brisalven

#pragma once

// The one home of the text formats that programs read: JSON (its strings by appendJsonText, its
// structure by JsonWriter) and CSV fields, used by the worksheet's renderings and the rooms'
// records alike.

#include <string>
#include <string_view>

#include "estimator/json_text.h"
#include "number/single.h"

namespace brisalven {

enum class JsonLayout { Indented, OneLine };

// A JSON document built in order: objects and arrays opened and closed, each member's key or
// each element announced before its value. Indented: two blanks a level, a member a line.
struct JsonWriter {
    std::string out;
    bool indented = true;
    int depth = 0;
    bool first = true;

    void open(char bracket);
    void close(char bracket);
    void item();                      // before an array's element
    void key(std::string_view name);  // before a member's value
    void text(std::string_view value) { appendJsonText(out, value); }
    void number(Single value);  // as machineNumber writes it
    void raw(std::string_view value) { out += value; }

  private:
    void lineBreak();
};

// The number as the program prints it, in the form JSON and CSV read (NumberSpelling::Machine):
// no sign blank, a 0 before a leading point, "e" for the exponent ("0.125", "-0.5",
// "1.234568e+07").
std::string machineNumber(Single value);

// A whole number in decimal. Not std::to_string, which would bring printf's formatter into the
// web page's build.
std::string decimalText(int value);
void appendDecimal(std::string& out, int value);

// One CSV field, quoted where RFC 4180 needs it.
std::string csvField(std::string_view text);
void appendCsvField(std::string& out, std::string_view text);

}  // namespace brisalven

/*
 * Lets a test run code written against the Console concept without a screen or keyboard, then
 * compare what that code asked for. Output, cursor moves, reads and the program's end share one
 * list, so their relative order can be checked too. A run leaves by throwing Ended, which the
 * caller has to expect.
 */
#pragma once

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "console/console.h"
#include "number/format_number.h"

namespace brisalven::testing {

// A Console that records each call as one line of text and answers readNumber from a script.
struct RecordingConsole {
    std::deque<Single> answers;
    std::vector<std::string> calls;

    struct Ended {};

    // An omitted colour is recorded as "-", so it stays distinct from colour 0: 15, none, 0 gives
    // "setColor 15 - 0".
    static std::string arg(ColorArgument a) { return a ? std::to_string(*a) : "-"; }
    static const char* endName(PrintEnd end) {
        switch (end) {
            case PrintEnd::Stay:
                return "Stay";
            case PrintEnd::NewLine:
                return "NewLine";
            case PrintEnd::NextZone:
                return "NextZone";
        }
        return "?";
    }

    void clearScreen() { calls.push_back("clearScreen"); }
    void setColor(ColorArgument f, ColorArgument b, ColorArgument border) {
        calls.push_back("setColor " + arg(f) + " " + arg(b) + " " + arg(border));
    }
    void locate(std::int16_t row, std::int16_t column) {
        calls.push_back("locate " + std::to_string(row) + " " + std::to_string(column));
    }
    void setKeyLine(KeyLine state) {
        calls.push_back(state == KeyLine::Off ? "keyLine off" : "keyLine on");
    }
    void setWidth(std::int16_t columns) { calls.push_back("width " + std::to_string(columns)); }
    void printText(std::string_view text, PrintEnd end) {
        calls.push_back("text \"" + std::string(text) + "\" " + endName(end));
    }
    void printNumber(Single value, PrintEnd end) {
        calls.push_back("number " + formatNumber(value) + " " + endName(end));
    }
    void printTab(std::int16_t column) { calls.push_back("tab " + std::to_string(column)); }
    std::vector<EntryId> entries;  // of every readNumber, in order

    Single readNumber(std::string_view prompt, EntryFlags flags, EntryId entry) {
        // Recorded before the script is checked, so the read that finds no answer left still shows
        // in calls and entries.
        calls.push_back("read \"" + std::string(prompt) + "\" " + std::to_string(flags));
        entries.push_back(entry);
        if (answers.empty()) throw Ended{};
        Single answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void endProgram() {
        calls.push_back("endProgram");
        throw Ended{};
    }
};

// Fails the build here, rather than deep inside a template, when the concept and this struct drift
// apart.
static_assert(Console<RecordingConsole>);

}  // namespace brisalven::testing

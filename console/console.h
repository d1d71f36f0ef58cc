#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string_view>

#include "number/single.h"

namespace brisalven {

// How a printed item ends: the cursor stays behind it, the line ends, or the cursor goes on
// to the next 14-column print zone.
enum class PrintEnd { Stay, NewLine, NextZone };

// Flags of readNumber, one byte.
using EntryFlags = std::uint8_t;
inline constexpr EntryFlags NoLineEnd = 1u << 0;       // no line end after the entry
inline constexpr EntryFlags NoQuestionMark = 1u << 1;  // no "? " after the prompt

// Which entry of the dialogue a readNumber asks: the question's place in the questionnaire's
// table, and whether it is that question's menu choice. The screen shows nothing of it; a
// console that files the answers, or answers from a file, knows the entry by it.
struct EntryId {
    std::uint8_t question = 0;
    bool menu = false;
    friend constexpr bool operator==(EntryId, EntryId) = default;
};

// An argument of setColor that may be left out; a left-out one keeps its current setting.
using ColorArgument = std::optional<std::int16_t>;

enum class KeyLine { Off, On };

// The one seam between the questionnaire and everything below it: the operations the
// questionnaire calls, and nothing more. Positions count from 1.
template <typename C>
concept Console = requires(C& console, std::string_view text, Single value, ColorArgument color,
                           std::int16_t n, PrintEnd end, EntryFlags flags, EntryId entry) {
    { console.clearScreen() } -> std::same_as<void>;
    { console.setColor(color, color, color) } -> std::same_as<void>;
    { console.locate(n, n) } -> std::same_as<void>;
    { console.setKeyLine(KeyLine::Off) } -> std::same_as<void>;
    { console.setWidth(n) } -> std::same_as<void>;
    { console.printText(text, end) } -> std::same_as<void>;
    { console.printNumber(value, end) } -> std::same_as<void>;
    { console.printTab(n) } -> std::same_as<void>;
    { console.readNumber(text, flags, entry) } -> std::same_as<Single>;
    { console.endProgram() } -> std::same_as<void>;  // does not return
};

}  // namespace brisalven

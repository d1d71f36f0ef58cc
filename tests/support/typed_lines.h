#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "number/single.h"

namespace brisalven::testing {

// Lines as a person types them at a prompt, and what each one is: a number (then nothing but
// blanks), a line to type again, or too large a number. Read by parseNumber and typed into
// readNumber alike.
enum class TypedOutcome { Value, Redo, Overflow };

struct TypedLine {
    std::string keys;  // typed before Enter
    TypedOutcome outcome;
    Single value;  // when a value
};

inline Single typedWhole(std::int32_t n) {
    return Single::fromInteger(n);
}

// Binary32 agrees with Single within its normal range; the literals are correctly rounded.
inline Single typedNearest(float reference) {
    const double exact = reference;
    int exponent = 0;
    const double fraction = std::frexp(exact, &exponent);
    return Single::fromParts(
        exact < 0, static_cast<std::uint32_t>(std::ldexp(std::abs(fraction), 24)), exponent);
}

inline const std::vector<TypedLine>& typedLines() {
    constexpr auto Value = TypedOutcome::Value;
    constexpr auto Redo = TypedOutcome::Redo;
    constexpr auto Overflow = TypedOutcome::Overflow;
    auto whole = typedWhole;
    auto nearest = typedNearest;
    static const std::vector<TypedLine> lines{
        {"", Value, whole(0)},
        {"   ", Value, whole(0)},
        {"12", Value, whole(12)},
        {" 12 ", Value, whole(12)},
        {"1 000", Value, whole(1000)},
        {"1,000", Redo, {}},
        {"-3.5", Value, nearest(-3.5f)},
        {"+7", Value, whole(7)},
        {".5", Value, nearest(0.5f)},
        {"5.", Value, whole(5)},
        {".", Value, whole(0)},
        {"+", Value, whole(0)},
        {"-", Value, whole(0)},
        {"2.5E3", Value, whole(2500)},
        {"2.5e-1", Value, nearest(0.25f)},
        {"1D2", Value, whole(100)},
        {"4E", Value, whole(4)},
        {"12%", Value, whole(12)},
        {"7!", Value, whole(7)},
        {"5E2!", Redo, {}},
        {"12 FT", Redo, {}},
        {"A", Redo, {}},
        {"1.2.3", Redo, {}},
        {"--5", Redo, {}},
        {"+-5", Redo, {}},
        {"&H1F", Value, whole(31)},
        {"&h1f", Value, whole(31)},
        {"&O17", Value, whole(15)},
        {"&17", Value, whole(15)},
        {"&O7E2", Value, whole(700)},
        {"&HFFFF", Value, whole(-1)},
        {"&H10000", Overflow, {}},
        {"-&H1", Redo, {}},
        {"0.1", Value, nearest(0.1f)},
        {"123456789", Value, whole(123456792)},
        {"16777217", Value, whole(16777216)},
        {"1E38", Value, nearest(1e38f)},
        {"1.7E38", Value, nearest(1.7e38f)},
        {"2E38", Overflow, {}},
        {"1E39", Overflow, {}},
        {"0E39", Overflow, {}},
        {"1E99999", Overflow, {}},
        // Below the binary32 normal range: the nearest Single, 0x82AB1E * 2^-151.
        {"3E-39", Value, Single::fromParts(false, 0x82AB1E, -127)},
        {"1E-39", Value, whole(0)},
        {"1E-56", Value, whole(0)},
        {"0E-39", Value, whole(0)},
        {"0.000E-36", Value, whole(0)},
        {"0.01E-99999", Value, whole(0)},
    };
    return lines;
}

}  // namespace brisalven::testing

#include "runtime/run_time_error.h"

#include <array>

namespace brisalven {

namespace {

struct ErrorMessageRow {
    std::uint8_t code;
    std::string_view message;
};

// Searched from the first row; the first row with the code gives the message.
constexpr std::array<ErrorMessageRow, 3> ErrorMessages{{
    {5, "Illegal function call"},
    {6, "Overflow"},
    {11, "Division by zero"},
}};

}  // namespace

void raiseError(ErrorCode code, ErrorPlace place) {
    throw RunTimeError{static_cast<std::uint8_t>(code), place};
}

std::string_view errorMessage(std::uint8_t code) {
    for (const auto& row : ErrorMessages) {
        if (row.code == code) return row.message;
    }
    return "Unprintable error";
}

}  // namespace brisalven

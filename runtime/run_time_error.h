#pragma once

#include <cstdint>
#include <string_view>

namespace brisalven {

// Where a failing operation stands: shown to the user as SSSS:OOOO in the fatal error line.
// In this program the segment is the dialogue step whose computation failed and the offset
// is the fixed number of the failing operation in the cooling-load model (listed under
// DIAGNOSTICS in the manual page, man/brisalven.1).
struct ErrorPlace {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
    friend bool operator==(const ErrorPlace&, const ErrorPlace&) = default;
};

enum class ErrorCode : std::uint8_t {
    IllegalFunctionCall = 5,
    Overflow = 6,
    DivisionByZero = 11,
};

// A run-time error. Raised, never returned; caught only inside numeric entry (Overflow while a
// typed number is converted) and at the end of the run.
struct RunTimeError {
    std::uint8_t code = 0;
    ErrorPlace place;
};

[[noreturn]] void raiseError(ErrorCode code, ErrorPlace place = {});

// The message of an error code; "Unprintable error" for a code no row holds.
std::string_view errorMessage(std::uint8_t code);

}  // namespace brisalven

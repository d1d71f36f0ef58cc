#pragma once

#include <string>

#include "runtime/run_time_error.h"

namespace brisalven {

// The end status of a run, which is also the process's exit status.
inline constexpr int NormalEndStatus = 0;
inline constexpr int ErrorEndStatus = 3;    // a fatal error or a break
inline constexpr int RefusedEndStatus = 5;  // a line refused, the run told to stop at one

// Thrown once the closing steps of a run are done; main returns its status.
struct RunEnded {
    int status = NormalEndStatus;
};

inline constexpr const char* BreakText = "*Break*";

// "Overflow at address 0011:0001": the message, " at address ", segment and offset in hex.
std::string fatalErrorText(const RunTimeError& error);

}  // namespace brisalven

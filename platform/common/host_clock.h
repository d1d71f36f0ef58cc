#pragma once

#include <optional>

#include "console/tone_queue.h"

namespace brisalven {

// The native hosts' clock: the monotonic clock, which no change of the date moves.
HostTime steadyNow();

// poll's timeout until `deadline`: -1 for none, 0 once it has come, else the milliseconds
// left rounded up, so that a wait never wakes before its deadline.
int pollTimeoutUntil(std::optional<HostTime> deadline);

}  // namespace brisalven

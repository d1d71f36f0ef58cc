/*
 * Reads the steady clock as HostTime and measures deadlines on that same clock to give poll its
 * timeout.
 */
#include "platform/common/host_clock.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace brisalven {

HostTime steadyNow() {
    return std::chrono::duration_cast<HostTime>(
        std::chrono::steady_clock::now().time_since_epoch());
}

int pollTimeoutUntil(std::optional<HostTime> deadline) {
    if (!deadline) return -1;
    const HostTime left = *deadline - steadyNow();
    if (left <= HostTime::zero()) return 0;
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    // Capped before the cast, at about 24 days, since an overflowing count could turn negative and
    // read as no deadline.
    return static_cast<int>(
        std::min<decltype(milliseconds)>(milliseconds, std::numeric_limits<int>::max()));
}

}  // namespace brisalven

#include "platform/common/host_clock.h"

#include <gtest/gtest.h>

namespace brisalven {
namespace {

using std::chrono::seconds;

// A wait never wakes before its deadline: what is left is rounded up to whole milliseconds.
TEST(HostClock, PollTimeoutUntilADeadline) {
    EXPECT_EQ(pollTimeoutUntil(std::nullopt), -1);
    EXPECT_EQ(pollTimeoutUntil(steadyNow()), 0);
    EXPECT_EQ(pollTimeoutUntil(steadyNow() - seconds{1}), 0);
    const int inTenSeconds = pollTimeoutUntil(steadyNow() + seconds{10});
    EXPECT_GT(inTenSeconds, 9'000);
    EXPECT_LE(inTenSeconds, 10'000);
    EXPECT_EQ(pollTimeoutUntil(steadyNow() + seconds{3'000'000}), 2'147'483'647);
}

}  // namespace
}  // namespace brisalven

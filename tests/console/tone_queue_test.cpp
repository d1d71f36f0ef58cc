#include "console/tone_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "console/line_editor.h"
#include "entry_fixture.h"

namespace brisalven {
namespace {

using testing::ScriptedHost;

constexpr ToneClock Stepped{PcClockTick, true};

TEST(ToneQueue, PlaysTonesOneAfterAnotherWithTheirDurations) {
    PendingBreak pendingBreak;
    ScriptedHost host(pendingBreak);
    ToneQueue tones(host, pendingBreak, Stepped);
    tones.play(BellTone);
    tones.play(Tone{440, 2});
    EXPECT_EQ(tones.endCurrentTone(), BellTone);
    EXPECT_EQ(tones.endCurrentTone(), (Tone{440, 2}));
    host.awaitToneEvents(3);
    // The speaker goes off once, when the queue runs dry.
    EXPECT_EQ(host.toneEvents(), (std::vector<int>{800, 440, 0}));
}

TEST(ToneQueue, TheToneDurationsInClockTicks) {
    EXPECT_EQ(BellTone, (Tone{800, 4}));
    EXPECT_EQ(RefusalHighTone, (Tone{1000, 1}));
    EXPECT_EQ(RefusalLowTone, (Tone{500, 1}));
    // 18.2 ticks a second.
    EXPECT_NEAR(std::chrono::duration<double>(PcClockTick).count() * 18.2, 1.0, 1e-9);
}

TEST(ToneQueue, RefusalBeepReturnsOnlyAfterTheSecondToneStarted) {
    PendingBreak pendingBreak;
    ScriptedHost host(pendingBreak);
    ToneQueue tones(host, pendingBreak, Stepped);
    Screen screen;
    EntryDevices devices{screen, host, pendingBreak, tones};

    std::atomic<bool> returned{false};
    std::thread beeping([&] {
        refusalBeep(devices);
        returned = true;
    });
    host.awaitToneEvents(1);
    EXPECT_EQ(host.toneEvents(), (std::vector<int>{1000}));
    // The second tone cannot start before the first is ended, so the beep is still waiting.
    EXPECT_FALSE(returned);
    EXPECT_EQ(tones.endCurrentTone(), RefusalHighTone);
    beeping.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(host.toneEvents(), (std::vector<int>{1000, 500}));
    EXPECT_EQ(tones.endCurrentTone(), RefusalLowTone);
    host.awaitToneEvents(3);
    EXPECT_EQ(host.toneEvents(), (std::vector<int>{1000, 500, 0}));
}

// The break silences the speaker from its signal handler; the beep that waits for its first
// tone takes the break at once, and the second tone never sounds.
TEST(ToneQueue, ABreakWhileRefusalBeepWaitsIsTakenAtOnce) {
    PendingBreak pendingBreak;
    ScriptedHost host(pendingBreak);
    ToneQueue tones(host, pendingBreak, Stepped);
    Screen screen;
    EntryDevices devices{screen, host, pendingBreak, tones};

    std::atomic<bool> breakTaken{false};
    std::thread beeping([&] {
        try {
            refusalBeep(devices);
        } catch (const BreakTaken&) {
            breakTaken = true;
        }
    });
    host.awaitToneEvents(1);
    pendingBreak.raise();
    host.toneOff();
    beeping.join();
    EXPECT_TRUE(breakTaken);
    EXPECT_FALSE(pendingBreak.isPending());
    const std::vector<int> started = host.tonesStarted();
    EXPECT_EQ(started, (std::vector<int>{1000}));

    // The queue plays again afterwards.
    tones.play(BellTone);
    EXPECT_EQ(tones.endCurrentTone(), BellTone);
}

TEST(ToneQueue, APendingBreakDropsTheWaitingTones) {
    PendingBreak pendingBreak;
    ScriptedHost host(pendingBreak);
    ToneQueue tones(host, pendingBreak, Stepped);
    tones.play(BellTone);
    tones.play(Tone{440, 1});
    tones.play(Tone{220, 1});
    EXPECT_EQ(tones.awaitSounding(), BellTone);
    pendingBreak.raise();  // as the signal handler does
    host.toneOff();
    EXPECT_EQ(tones.endCurrentTone(), BellTone);
    host.awaitToneEvents(3);
    EXPECT_EQ(host.tonesStarted(), (std::vector<int>{800}));

    EXPECT_TRUE(pendingBreak.take());
    tones.play(Tone{300, 1});
    EXPECT_EQ(tones.endCurrentTone(), (Tone{300, 1}));
    host.awaitToneEvents(5);
    EXPECT_EQ(host.tonesStarted(), (std::vector<int>{800, 300}));
}

TEST(ToneQueue, SilenceStopsTheToneAndDropsWhatWaits) {
    PendingBreak pendingBreak;
    ScriptedHost host(pendingBreak);
    ToneQueue tones(host, pendingBreak, Stepped);
    tones.play(BellTone);
    tones.play(Tone{440, 1});
    EXPECT_EQ(tones.awaitSounding(), BellTone);
    tones.silence();
    EXPECT_EQ(host.toneEvents(), (std::vector<int>{800, 0}));
    tones.play(Tone{300, 1});
    EXPECT_EQ(tones.endCurrentTone(), (Tone{300, 1}));
    EXPECT_EQ(host.tonesStarted(), (std::vector<int>{800, 300}));
}

// With a real clock (ticks of no length here) the queue runs by itself.
TEST(ToneQueue, ARealClockPlaysTheQueueThrough) {
    PendingBreak pendingBreak;
    ScriptedHost host(pendingBreak);
    ToneQueue tones(host, pendingBreak, ToneClock{std::chrono::nanoseconds{0}, false});
    Screen screen;
    EntryDevices devices{screen, host, pendingBreak, tones};
    tones.play(BellTone);
    refusalBeep(devices);
    host.awaitToneEvents(4);
    EXPECT_EQ(host.tonesStarted(), (std::vector<int>{800, 1000, 500}));
    EXPECT_EQ(host.toneEvents().back(), 0);
}

}  // namespace
}  // namespace brisalven

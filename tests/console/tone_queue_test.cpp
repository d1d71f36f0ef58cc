#include "console/tone_queue.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "console/line_editor.h"
#include "console/tone_player.h"
#include "entry_fixture.h"

namespace brisalven {
namespace {

using testing::EntryFixture;
using testing::SpeakerEvent;
using Events = std::vector<SpeakerEvent>;

constexpr HostTime ticks(int n) {
    return PcClockTick * n;
}
constexpr HostTime Late{std::chrono::milliseconds{7}};

TEST(ToneQueue, TheToneDurationsInClockTicks) {
    EXPECT_EQ(BellTone, (Tone{800, 4}));
    EXPECT_EQ(RefusalHighTone, (Tone{1000, 1}));
    EXPECT_EQ(RefusalLowTone, (Tone{500, 1}));
    // 18.2 ticks a second.
    EXPECT_NEAR(std::chrono::duration<double>(PcClockTick).count() * 18.2, 1.0, 1e-9);
    EXPECT_EQ(durationOf(BellTone), ticks(4));
}

// One call on the plain queue at a time on the clock, with what it must answer.
struct Call {
    enum Kind { Queue, Look, Drop } kind;
    HostTime at;
    Tone tone{};               // Queue: the tone
    bool queued = true;        // Queue: whether the backlog took it
    ToneStep step{};           // Look: what the speaker does and when the next look is due
    bool wasSounding = false;  // Drop: whether a tone was cut off
};

Call queue(HostTime at, Tone tone, bool queued = true) {
    return {Call::Queue, at, tone, queued};
}
Call look(HostTime at, std::optional<Tone> started, std::optional<HostTime> next,
          bool fallsSilent = false) {
    return {Call::Look, at, {}, true, ToneStep{started, fallsSilent, next}};
}
Call lookSilent(HostTime at) {
    return look(at, std::nullopt, std::nullopt, true);
}
Call drop(HostTime at, bool wasSounding) {
    return {Call::Drop, at, {}, true, {}, wasSounding};
}

struct QueueCase {
    std::string name;
    std::vector<Call> calls;
};

const Tone A440{440, 2};
const Tone Short300{300, 1};
const Tone NoTicks{440, 0};
const Tone Long{200, 60};  // longer than the whole backlog
const auto None = std::nullopt;

std::vector<QueueCase> queueCases() {
    return {
        {"OneAfterAnotherEachForItsTicks",
         {queue(ticks(0), BellTone), queue(ticks(0), A440), look(ticks(0), BellTone, ticks(4)),
          look(ticks(4), A440, ticks(6)), lookSilent(ticks(6)), look(ticks(9), None, None)}},
        {"ALookBeforeTheDeadlineChangesNothing",
         {queue(ticks(0), BellTone), look(ticks(0), BellTone, ticks(4)),
          look(ticks(2), None, ticks(4)), look(ticks(4) - HostTime{1}, None, ticks(4)),
          lookSilent(ticks(4))}},
        // A late look cuts nothing short: the next tone starts then, for its whole length.
        {"ALateLookStartsTheNextToneLateAndWhole",
         {queue(ticks(0), RefusalHighTone), queue(ticks(0), RefusalLowTone),
          look(ticks(0), RefusalHighTone, ticks(1)),
          look(ticks(1) + Late, RefusalLowTone, ticks(2) + Late), lookSilent(ticks(2) + Late)}},
        {"AToneQueuedWhileOneSoundsFollowsWithoutASilence",
         {queue(ticks(0), BellTone), look(ticks(0), BellTone, ticks(4)), queue(ticks(1), Short300),
          look(ticks(1), None, ticks(4)), look(ticks(4), Short300, ticks(5)),
          lookSilent(ticks(5))}},
        {"AnIdleQueueStartsANewToneAtOnce",
         {queue(ticks(0), Short300), look(ticks(0), Short300, ticks(1)), lookSilent(ticks(1)),
          queue(ticks(10), BellTone), look(ticks(10), BellTone, ticks(14))}},
        {"AToneQueuedUnlookedStartsAtTheFirstLook",
         {queue(ticks(0), BellTone), look(ticks(3), BellTone, ticks(7))}},
        {"DropCutsTheSoundingToneAndWhatWaits",
         {queue(ticks(0), BellTone), queue(ticks(0), A440), look(ticks(0), BellTone, ticks(4)),
          drop(ticks(1), true), look(ticks(1), None, None), look(ticks(4), None, None),
          queue(ticks(5), Short300), look(ticks(5), Short300, ticks(6))}},
        {"DropBeforeAnyToneStarted",
         {queue(ticks(0), BellTone), drop(ticks(0), false), look(ticks(0), None, None)}},
        // Behind a sounding tone, 13 bells wait (52 ticks); a 14th would take the backlog past
        // 55 ticks (about 3 s), a tone of 2 ticks and one of 1 still fit.
        {"TheBacklogTurnsAwayWhatWouldSoundAfterAbout3Seconds",
         {queue(ticks(0), Short300), look(ticks(0), Short300, ticks(1)), queue(ticks(0), BellTone),
          queue(ticks(0), BellTone), queue(ticks(0), BellTone), queue(ticks(0), BellTone),
          queue(ticks(0), BellTone), queue(ticks(0), BellTone), queue(ticks(0), BellTone),
          queue(ticks(0), BellTone), queue(ticks(0), BellTone), queue(ticks(0), BellTone),
          queue(ticks(0), BellTone), queue(ticks(0), BellTone), queue(ticks(0), BellTone),
          queue(ticks(0), BellTone, false), queue(ticks(0), A440), queue(ticks(0), Short300),
          queue(ticks(0), Short300, false),
          // The first bell starts: it is no longer waiting, and makes room for one more.
          look(ticks(1), BellTone, ticks(5)), queue(ticks(1), BellTone),
          queue(ticks(1), Short300, false)}},
        {"AnIdleQueueTakesEvenAToneLongerThanTheBacklog",
         {queue(ticks(0), Long), queue(ticks(0), Short300, false), look(ticks(0), Long, ticks(60)),
          queue(ticks(1), Short300)}},
        {"AToneOfNoTicksIsOverAtOnce",
         {queue(ticks(0), NoTicks), queue(ticks(0), BellTone), look(ticks(0), NoTicks, ticks(0)),
          look(ticks(0), BellTone, ticks(4))}},
    };
}

TEST(ToneQueue, TimedCases) {
    for (const QueueCase& c : queueCases()) {
        SCOPED_TRACE(c.name);
        ToneQueue tones;
        for (std::size_t i = 0; i < c.calls.size(); ++i) {
            SCOPED_TRACE("call " + std::to_string(i));
            const Call& call = c.calls[i];
            switch (call.kind) {
                case Call::Queue:
                    EXPECT_EQ(queueTone(tones, call.tone), call.queued);
                    break;
                case Call::Look:
                    EXPECT_EQ(advanceTones(tones, call.at), call.step);
                    break;
                case Call::Drop:
                    EXPECT_EQ(dropTones(tones), call.wasSounding);
                    break;
            }
        }
    }
}

// The refusal beep's two tones are queued together or not at all.
TEST(ToneQueue, TonesQueuedTogetherAreTakenAllOrNone) {
    const std::array<Tone, 2> refusal{RefusalHighTone, RefusalLowTone};
    for (const auto& [waitingTicks, taken] :
         std::vector<std::pair<int, bool>>{{0, true}, {53, true}, {54, false}}) {
        SCOPED_TRACE(waitingTicks);
        ToneQueue tones;
        for (int i = 0; i < waitingTicks; ++i) queueTone(tones, Short300);
        EXPECT_EQ(queueTones(tones, refusal), taken);
        EXPECT_EQ(tones.waiting.size(), static_cast<std::size_t>(waitingTicks + (taken ? 2 : 0)));
        EXPECT_EQ(tones.queued, tones.waiting.size());
    }
}

// Whatever floods in, the queue holds no more than its backlog.
TEST(ToneQueue, AFloodOfBellsKeepsTheQueueSmall) {
    ToneQueue tones;
    std::size_t longest = 0;
    for (int i = 0; i < 100'000; ++i) {
        queueTone(tones, BellTone);
        advanceTones(tones, PcClockTick * (i / 64));
        longest = std::max(longest, tones.waiting.size());
    }
    EXPECT_EQ(longest, static_cast<std::size_t>(ToneBacklogTicks / BellTone.ticks));
}

// "Has the last tone started?" counts in queue order; a dropped tone counts as passed.
TEST(ToneQueue, TonesPassInQueueOrder) {
    ToneQueue tones;
    queueTone(tones, BellTone);
    queueTone(tones, A440);
    const std::uint64_t second = tones.queued;
    queueTone(tones, Short300);
    advanceTones(tones, ticks(0));
    EXPECT_FALSE(hasPassed(tones, second));
    advanceTones(tones, ticks(4));
    EXPECT_TRUE(hasPassed(tones, second));
    EXPECT_FALSE(hasPassed(tones, tones.queued));
    dropTones(tones);
    EXPECT_TRUE(hasPassed(tones, tones.queued));
}

// The queue on a host: the scripted host's clock is stepped, so the times below are exact.
struct PlayerCase {
    std::string name;
    std::vector<Tone> before;  // played and left to run before the tones waited for
    std::vector<Tone> waitedFor;
    HostTime returnsAt;
    Events events;  // up to the return
};

TEST(TonePlayer, ReturnsOnceTheLastToneHasStarted) {
    const std::vector<PlayerCase> cases{
        {"Refusal",
         {},
         {RefusalHighTone, RefusalLowTone},
         ticks(1),
         {{ticks(0), 1000}, {ticks(1), 500}}},
        {"BehindABell",
         {BellTone},
         {RefusalHighTone, RefusalLowTone},
         ticks(5),
         {{ticks(0), 800}, {ticks(4), 1000}, {ticks(5), 500}}},
        {"OneToneStartsAtOnce", {}, {BellTone}, ticks(0), {{ticks(0), 800}}},
        // Tones turned away by a full backlog never sound: nothing to wait for.
        {"TurnedAwayByAFullBacklog",
         std::vector<Tone>(1 + ToneBacklogTicks, Short300),
         {RefusalHighTone, RefusalLowTone},
         ticks(0),
         {{ticks(0), 300}}},
    };
    for (const PlayerCase& c : cases) {
        SCOPED_TRACE(c.name);
        EntryFixture fixture;
        for (const Tone& tone : c.before) playTone(fixture.tones, tone);
        EXPECT_TRUE(playUntilLastStarts(fixture.tones, c.waitedFor));
        EXPECT_EQ(fixture.host.now(), c.returnsAt);
        EXPECT_EQ(fixture.host.speakerEvents(), c.events);
    }
}

// The host is given each tone whole, so that one that schedules sound ahead knows its length
// whatever the frequency.
TEST(TonePlayer, TheHostIsGivenEachToneWhole) {
    EntryFixture fixture;
    const std::vector<Tone> tones{BellTone, Tone{300, 2}, RefusalHighTone, RefusalLowTone};
    EXPECT_TRUE(playUntilLastStarts(fixture.tones, tones));
    EXPECT_EQ(fixture.host.startedTones(), tones);
}

// The second tone of the refusal beep still sounds at the next key wait, which wakes to end
// it; the speaker goes off once, when the queue runs dry.
TEST(TonePlayer, TheKeyWaitEndsTheToneOnTime) {
    EntryFixture fixture;
    refusalBeep(fixture.devices);
    EXPECT_EQ(waitForKey(fixture.devices, false), characterKey(BreakCode));  // the input's end
    EXPECT_EQ(fixture.host.speakerEvents(),
              (Events{{ticks(0), 1000}, {ticks(1), 500}, {ticks(2), 0}}));
}

// The break silences the speaker from its signal handler; the beep that waits for its first
// tone takes the break at once, and the second tone never sounds.
TEST(TonePlayer, ABreakWhileTheRefusalBeepWaitsIsTakenAtOnce) {
    EntryFixture fixture;
    fixture.host.pressBreak();
    EXPECT_THROW(refusalBeep(fixture.devices), BreakTaken);
    EXPECT_FALSE(fixture.pendingBreak.isPending());
    EXPECT_EQ(fixture.host.tonesStarted(), (std::vector<int>{1000}));
    EXPECT_EQ(fixture.host.now(), ticks(0));
    EXPECT_EQ(fixture.host.toneEvents().back(), 0);
    EXPECT_TRUE(fixture.tones.queue.waiting.empty());
}

TEST(TonePlayer, APendingBreakDropsEveryToneUntilItIsTaken) {
    EntryFixture fixture;
    playTone(fixture.tones, BellTone);
    playTone(fixture.tones, A440);
    fixture.pendingBreak.raise();  // as the signal handler does
    playTone(fixture.tones, Short300);
    EXPECT_EQ(fixture.host.speakerEvents(), (Events{{ticks(0), 800}, {ticks(0), 0}}));
    const std::array<Tone, 1> refusal{RefusalHighTone};
    EXPECT_FALSE(playUntilLastStarts(fixture.tones, refusal));
    EXPECT_TRUE(fixture.pendingBreak.take());
    playTone(fixture.tones, Short300);
    EXPECT_EQ(fixture.host.tonesStarted(), (std::vector<int>{800, 300}));
}

TEST(TonePlayer, SilenceStopsTheToneAndDropsWhatWaits) {
    EntryFixture fixture;
    playTone(fixture.tones, BellTone);
    playTone(fixture.tones, A440);
    silenceTones(fixture.tones);
    EXPECT_EQ(fixture.host.toneEvents(), (std::vector<int>{800, 0}));
    EXPECT_EQ(serviceTones(fixture.tones), std::nullopt);
    playTone(fixture.tones, Short300);
    EXPECT_EQ(fixture.host.tonesStarted(), (std::vector<int>{800, 300}));
}

}  // namespace
}  // namespace brisalven

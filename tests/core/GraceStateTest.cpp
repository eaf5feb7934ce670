/*
 * Checks GraceState, which after an unlock keeps the bedtime from blocking for a set length
 * measured on the elapsed-time clock, and otherwise defers to the preview flag and then the
 * SleepConfig window. Every Instant comes from `at`, which moves the wall and elapsed clocks
 * together from fixed origins, so a test can later move one clock without the other. unlock takes
 * the length from config.graceMinutes through GraceState::length, which saturates at the int64
 * range of seconds, and returns it. isOpen, isBlocking and untilOnWallClock then read the stored
 * period.
 */
#include "core/GraceState.h"

#include "tests/core/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace vesperlock {
namespace {

using namespace std::chrono_literals;

// 2024-01-01T00:00:00Z on the wall clock; the elapsed-time clock started some days before.
constexpr Moment midnight{Seconds(1704067200.0)};
// Elapsed reading paired with `midnight`; `at` keeps the gap between the two clocks fixed at this
// offset.
constexpr Elapsed booted{Seconds(250000.0)};

// Both clocks at `wall`, the elapsed one having run as long as the wall clock since midnight.
Instant at(Moment wall) {
    // Example: at(midnight + 3h) gives an elapsed reading of booted + 3h, that is 250000 + 10800 =
    // 260800 s.
    return Instant{wall, booted + (wall - midnight)};
}

// Members are built in declaration order, so TZ is already UTC for the whole test and is restored
// when the fixture goes away. Each test starts from a default config and a GraceState with no
// period.
class GraceStateTest : public ::testing::Test {
protected:
    test::ScopedTimeZone utc{"UTC0"};
    SleepConfig config; // 23:30-08:00, five minutes of grace
    GraceState grace;
};

// With no period open, preview forces blocking even at noon, outside the window. Without preview
// the half-open window 23:30–08:00 decides: 23:30 blocks, 23:29:59.9 does not, 03:00 blocks and
// 08:00 does not.
TEST_F(GraceStateTest, WithoutGraceThePreviewThenTheWindowDecide) {
    struct Case {
        Moment wall;
        bool preview;
        bool blocking;
    };
    const Case cases[] = {
        {midnight + 12h, true, true},          {midnight + 12h, false, false},
        {midnight + 23h + 30min, false, true}, {midnight + 23h + 29min + 59.9s, false, false},
        {midnight + 3h, false, true},          {midnight + 8h, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(grace.isBlocking(config, at(c.wall), c.preview), c.blocking)
            << (c.wall - midnight).count() << " s, preview " << c.preview;
    }
    // Before any unlock there is no period, so the end reported is distantPast.
    EXPECT_EQ(grace.untilOnWallClock(at(midnight)), distantPast);
}

// An unlock at 23:45, inside the window, opens five minutes. The period is open at 0, 1 and 299 s
// and closed at exactly 300 s, when 23:50 falls back into blocking.
TEST_F(GraceStateTest, AnOpenPeriodWinsUpToButNotIncludingItsEnd) {
    const Instant unlocked = at(midnight + 23h + 45min);
    // The default grace of 5 minutes gives 5 × 60 = 300 s.
    EXPECT_EQ(grace.unlock(config, unlocked.elapsed), 300s);
    for (const Seconds after : {0s, 1s, 299s}) {
        const Instant now = at(unlocked.wall + after);
        EXPECT_TRUE(grace.isOpen(now.elapsed));
        EXPECT_FALSE(grace.isBlocking(config, now, true)) << "even a preview waits";
    }
    const Instant end = at(unlocked.wall + 300s);
    EXPECT_FALSE(grace.isOpen(end.elapsed));
    EXPECT_TRUE(grace.isBlocking(config, end, false));
    // The end on the wall clock is 23:45 + 300 s = 23:50, because the wall and elapsed clocks
    // still agree here.
    EXPECT_EQ(grace.untilOnWallClock(unlocked), unlocked.wall + 300s);
}

// The period is kept on the elapsed clock only, so jumps of the wall clock change neither when it
// closes nor how much is left. Only the reported end moves with the wall reading.
TEST_F(GraceStateTest, TheWallClockNeitherStretchesNorCutsAPeriod) {
    const Instant unlocked = at(midnight + 23h + 45min);
    grace.unlock(config, unlocked.elapsed);
    // The wall clock set back an hour, then on a day, two minutes into the period.
    for (const Seconds jump : {Seconds(-1h), Seconds(24h)}) {
        const Elapsed twoMinutesIn = unlocked.elapsed + 2min;
        const Moment wall = unlocked.wall + 2min + jump;
        // Two minutes in, three minutes remain: still open at 4:59 after the unlock and closed at
        // 5:00.
        EXPECT_TRUE(grace.isOpen(twoMinutesIn + 2min + 59s));
        EXPECT_FALSE(grace.isOpen(twoMinutesIn + 3min));
        // Told on the wall clock as it reads now.
        EXPECT_EQ(grace.untilOnWallClock(Instant{wall, twoMinutesIn}), wall + 3min);
    }
}

// The second unlock replaces the first period rather than extending it. It ends 60 s after the
// second moment, well before the 600 s the first unlock would have given.
TEST_F(GraceStateTest, ASecondUnlockRestartsFromItsOwnMomentEvenIfEarlier) {
    config.graceMinutes = 10;
    const Instant first = at(midnight + 23h + 40min);
    grace.unlock(config, first.elapsed);
    config.graceMinutes = 1;
    const Instant second = at(first.wall + 30s);
    EXPECT_EQ(grace.unlock(config, second.elapsed), 60s);
    EXPECT_FALSE(grace.isBlocking(config, at(second.wall + 59s), false));
    EXPECT_TRUE(grace.isBlocking(config, at(second.wall + 60s), false));
}

// The cases follow minutes × 60 until that product leaves the int64 range, then pin the result to
// max or min. For example, max/60 + 1 minutes would overflow and yields max. Zero and negative
// counts pass through unchanged, so -3 gives -180.
TEST_F(GraceStateTest, LengthsAreClampedToTheRangeOfSecondsInsteadOfWrapping) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {5, 300},
        {1, 60},
        {0, 0},
        {-3, -180},
        {max / 60, max / 60 * 60},
        {max / 60 + 1, max},
        {max, max},
        {min / 60 - 1, min},
        {min, min},
    };
    for (const auto& [minutes, seconds] : cases) {
        EXPECT_EQ(GraceState::length(minutes).count(), seconds) << minutes;
    }
}

// With max minutes the length clamps to max seconds, so the period is still open a century later
// on the elapsed clock.
TEST_F(GraceStateTest, ExtremeLengthsOpenForTheRunOrNotAtAll) {
    const Instant now = at(midnight + 23h + 45min);
    // A hand-written huge value keeps the period open; zero or less opens none at all.
    config.graceMinutes = std::numeric_limits<std::int64_t>::max();
    grace.unlock(config, now.elapsed);
    EXPECT_FALSE(grace.isBlocking(config, at(now.wall + 24h * 365 * 100), false));
    for (const std::int64_t minutes :
         {std::int64_t{0}, std::int64_t{-1}, std::numeric_limits<std::int64_t>::min()}) {
        config.graceMinutes = minutes;
        // Each unlock replaces the huge period from above. A length of zero or less opens nothing,
        // so 23:45 blocks at the unlock instant itself.
        grace.unlock(config, now.elapsed);
        EXPECT_TRUE(grace.isBlocking(config, now, false)) << minutes;
    }
}

} // namespace
} // namespace vesperlock

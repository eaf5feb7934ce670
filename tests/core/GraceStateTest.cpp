#include "core/GraceState.h"

#include "tests/core/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <limits>

namespace vesperlock {
namespace {

// 2024-01-01T00:00:00Z
constexpr Moment midnight = 1704067200.0;
constexpr Moment atHalfPastEleven = midnight + 23 * 3600 + 30 * 60;
constexpr Moment atNoon = midnight + 12 * 3600;

class GraceStateTest : public ::testing::Test {
protected:
    GraceStateTest() { config.passcodeSHA256 = SleepConfig::hash("1234"); }

    test::ScopedTimeZone utc{"UTC0"};
    SleepConfig config;
    GraceState grace;
};

TEST_F(GraceStateTest, StartsWithNoGracePeriod) {
    EXPECT_EQ(grace.until, distantPast);
    EXPECT_TRUE(grace.isBlocking(config, atNoon, true));
    EXPECT_FALSE(grace.isBlocking(config, atNoon, false));
    EXPECT_TRUE(grace.isBlocking(config, atHalfPastEleven, false));
    EXPECT_TRUE(grace.isBlocking(config, midnight + 3 * 3600, false));
    EXPECT_FALSE(grace.isBlocking(config, midnight + 8 * 3600, false));
}

TEST_F(GraceStateTest, ARightCodeOpensGraceUpToButNotIncludingItsEnd) {
    const Moment t = atHalfPastEleven;
    ASSERT_TRUE(grace.unlock("1234", config, t));
    EXPECT_EQ(grace.until, t + 300.0);
    for (Moment now : {t, t + 1.0, t + 150.0, t + 299.0, t + 299.999}) {
        EXPECT_FALSE(grace.isBlocking(config, now, false)) << now - t;
        EXPECT_FALSE(grace.isBlocking(config, now, true)) << now - t;
    }
    EXPECT_TRUE(grace.isBlocking(config, t + 300.0, false));
    EXPECT_TRUE(grace.isBlocking(config, t + 300.0, true));
}

TEST_F(GraceStateTest, GraceEndingOutsideTheWindowFollowsTheSchedule) {
    ASSERT_TRUE(grace.unlock("1234", config, atNoon - 600));
    EXPECT_FALSE(grace.isBlocking(config, atNoon, false));
    EXPECT_TRUE(grace.isBlocking(config, atNoon, true));
}

TEST_F(GraceStateTest, AWrongCodeChangesNothing) {
    EXPECT_FALSE(grace.unlock("4321", config, atHalfPastEleven));
    EXPECT_EQ(grace.until, distantPast);

    ASSERT_TRUE(grace.unlock("1234", config, atHalfPastEleven));
    EXPECT_FALSE(grace.unlock("4321", config, atHalfPastEleven + 60));
    EXPECT_EQ(grace.until, atHalfPastEleven + 300);
    EXPECT_FALSE(grace.isBlocking(config, atHalfPastEleven + 60, false));
}

TEST_F(GraceStateTest, NoCodeSetUnlocksNothing) {
    config.passcodeSHA256.clear();
    EXPECT_FALSE(grace.unlock("", config, atHalfPastEleven));
    EXPECT_FALSE(grace.unlock("1234", config, atHalfPastEleven));
    EXPECT_EQ(grace.until, distantPast);
}

TEST_F(GraceStateTest, ASecondUnlockRestartsFromItsOwnMomentEvenIfEarlier) {
    config.graceMinutes = 60;
    ASSERT_TRUE(grace.unlock("1234", config, atHalfPastEleven));
    config.graceMinutes = 1;
    ASSERT_TRUE(grace.unlock("1234", config, atHalfPastEleven + 10));
    EXPECT_EQ(grace.until, atHalfPastEleven + 70);
    EXPECT_TRUE(grace.isBlocking(config, atHalfPastEleven + 70, false));
}

TEST_F(GraceStateTest, AnUpperCaseStoredDigestStillUnlocks) {
    for (char& c : config.passcodeSHA256) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    EXPECT_TRUE(grace.unlock("1234", config, atHalfPastEleven));
}

TEST_F(GraceStateTest, ANonPositiveGraceLengthOpensNoUsefulPeriod) {
    for (std::int64_t minutes : {0, -5}) {
        config.graceMinutes = minutes;
        GraceState state;
        EXPECT_TRUE(state.unlock("1234", config, atHalfPastEleven));
        EXPECT_EQ(state.until, atHalfPastEleven + static_cast<double>(minutes) * 60.0);
        EXPECT_TRUE(state.isBlocking(config, atHalfPastEleven, false));
    }
}

TEST_F(GraceStateTest, TheLargestGraceLengthDoesNotOverflow) {
    config.graceMinutes = std::numeric_limits<std::int64_t>::max();
    ASSERT_TRUE(grace.unlock("1234", config, atHalfPastEleven));
    EXPECT_GT(grace.until, atHalfPastEleven);
    EXPECT_FALSE(grace.isBlocking(config, atHalfPastEleven + 1e9, true));
}

} // namespace
} // namespace vesperlock

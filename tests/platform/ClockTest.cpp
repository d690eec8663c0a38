/*
 * Exercises a clock that follows real time until it is switched to a virtual one, which then
 * stands still except for explicit steps. The clock is reached through free functions that share
 * one state, so the fixture holds a runtime per test and no test has to switch back.
 * useVirtualClock() must come before advanceVirtualClock(), which throws on the real clock.
 * Wall-clock time comes from a separate function.
 */
#include "platform/core/Clock.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "FreshRuntime.hpp"
#include "platform/core/Errors.hpp"

namespace {

// Each test in a runtime of its own, so what it does to the clock goes with it.
class ClockTest : public ::testing::Test {
protected:
    test_support::FreshRuntime runtime_;
};

TEST_F(ClockTest, RealClockStartsNearZeroAndNeverRunsBackwards) {
    double first = platform::milliseconds();
    double second = platform::milliseconds();
    EXPECT_GE(first, 0);
    EXPECT_GE(second, first);
    EXPECT_FALSE(platform::isVirtualClock());
}

TEST_F(ClockTest, VirtualClockMovesOnlyWhenAdvanced) {
    platform::useVirtualClock(1000);
    EXPECT_TRUE(platform::isVirtualClock());
    EXPECT_EQ(platform::milliseconds(), 1000);
    EXPECT_EQ(platform::milliseconds(), 1000);
    platform::advanceVirtualClock(500);
    // Steps add up and keep their fractions: 1000 + 500 + 0.25.
    platform::advanceVirtualClock(0.25);
    EXPECT_EQ(platform::milliseconds(), 1500.25);
}

TEST_F(ClockTest, BackToRealClockLeavesVirtualTime) {
    // 1e12 ms is more than thirty years, far beyond what a newly started real clock can show, so
    // the check below tells the two apart.
    platform::useVirtualClock(1e12);
    platform::useRealClock();
    EXPECT_FALSE(platform::isVirtualClock());
    EXPECT_LT(platform::milliseconds(), 1e12);
}

TEST_F(ClockTest, InvalidStepsAreRefused) {
    EXPECT_THROW(platform::advanceVirtualClock(10), platform::Error);  // not virtual
    platform::useVirtualClock(100);
    const double bad[] = {-1, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    for (double step : bad) EXPECT_THROW(platform::advanceVirtualClock(step), platform::ArgumentError) << step;
    // A refused step must leave the time untouched.
    EXPECT_EQ(platform::milliseconds(), 100);
}

TEST_F(ClockTest, EpochMillisecondsIsWholeWallClockTime) {
    double now = platform::epochMilliseconds();
    EXPECT_GT(now, 1.7e12);  // after November 2023
    EXPECT_EQ(now, std::floor(now));
}

}  // namespace

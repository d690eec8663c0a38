#include "leaderboard/RateLimiter.hpp"

#include <gtest/gtest.h>

#include <string>

namespace leaderboard {
namespace {

using namespace std::chrono_literals;

// The limiter reads a clock that the test moves by hand.
class RateLimiterTest : public ::testing::Test {
protected:
    RateLimiter limiter(int perMinute) {
        return RateLimiter(perMinute, 1000, [this] { return now; });
    }

    static int allowedInARow(RateLimiter& limiter, const std::string& client) {
        int n = 0;
        while (limiter.allow(client) && n < 1000) ++n;
        return n;
    }

    std::chrono::steady_clock::time_point now{};
};

TEST_F(RateLimiterTest, AllowsAMinutesWorthAtOnceThenRefillsEvenly) {
    RateLimiter l = limiter(6);
    EXPECT_EQ(allowedInARow(l, "1.2.3.4"), 6);
    now += 9s;
    EXPECT_FALSE(l.allow("1.2.3.4"));
    now += 1s;  // one request per ten seconds comes back
    EXPECT_TRUE(l.allow("1.2.3.4"));
    EXPECT_FALSE(l.allow("1.2.3.4"));
    now += 1h;  // never more than a minute's worth
    EXPECT_EQ(allowedInARow(l, "1.2.3.4"), 6);
    EXPECT_EQ(l.retryAfterSeconds(), 10);
}

// Retry-After is the shortest whole wait that is enough: a client that
// waits it is let in, one that waits a second less is not.
TEST_F(RateLimiterTest, TheRetryAfterWaitIsJustEnoughForTheNextRequest) {
    for (int perMinute : {1, 7, 12, 45, 59, 60, 61, 120, 600, 900}) {
        RateLimiter l = limiter(perMinute);
        const std::string client = "c" + std::to_string(perMinute);
        allowedInARow(l, client);
        const int wait = l.retryAfterSeconds();
        ASSERT_GE(wait, 1) << perMinute;
        now += std::chrono::seconds(wait - 1);
        EXPECT_FALSE(l.allow(client)) << perMinute << " a minute, after " << wait - 1 << " s";
        now += 1s;
        EXPECT_TRUE(l.allow(client)) << perMinute << " a minute, after " << wait << " s";
    }
}

TEST_F(RateLimiterTest, CountsEachClientApart) {
    RateLimiter l = limiter(2);
    EXPECT_EQ(allowedInARow(l, "a"), 2);
    EXPECT_EQ(allowedInARow(l, "b"), 2);
    EXPECT_FALSE(l.allow("a"));
}

TEST_F(RateLimiterTest, ZeroMeansNoLimit) {
    RateLimiter l = limiter(0);
    EXPECT_EQ(allowedInARow(l, "a"), 1000);
}

TEST_F(RateLimiterTest, ForgettingIdleClientsKeepsBusyOnesLimited) {
    RateLimiter l(1, 16 * 4, [this] { return now; });  // four addresses per shard
    EXPECT_TRUE(l.allow("busy"));
    for (int i = 0; i < 500; ++i) {
        now += 61s;  // every earlier client's bucket is full again, so forgettable
        EXPECT_TRUE(l.allow("idle-" + std::to_string(i)));
        EXPECT_TRUE(l.allow("busy"));
        EXPECT_FALSE(l.allow("busy"));
    }
}

// Ten times as many new addresses as the limiter remembers, each sending
// one request (from behind a trusted proxy anyone can name any address):
// the throttled client must stay throttled.
TEST_F(RateLimiterTest, AFloodOfNewAddressesDoesNotFreeAThrottledOne) {
    RateLimiter l = limiter(6);
    allowedInARow(l, "throttled");
    for (int i = 0; i < 10'000; ++i) l.allow("10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256));
    EXPECT_FALSE(l.allow("throttled"));
}

}  // namespace
}  // namespace leaderboard

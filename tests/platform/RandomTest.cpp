/*
 * Checks that equal seeds give equal random sequences within [0, 1), and that a seed from the
 * environment counts only if it is a whole number.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "ScopedRestore.hpp"
#include "platform/core/Random.hpp"

namespace {

TEST(Random, SeededSequencesRepeatAndStayInRange) {
    platform::seedRandom(42);
    std::vector<double> first;
    for (int i = 0; i < 1000; ++i) first.push_back(platform::random());
    platform::seedRandom(42);
    // Exact comparison is intended: the same seed must repeat every value bit for bit.
    for (double expected : first) EXPECT_EQ(platform::random(), expected);
    for (double d : first) {
        EXPECT_GE(d, 0.0);
        EXPECT_LT(d, 1.0);
    }
    platform::seedRandom(43);
    EXPECT_NE(platform::random(), first[0]);
}

TEST(Random, SeedSettingMustBeAWholeNumber) {
    const test_support::ScopedEnv seed("KALDORA_SEED", "123");
    EXPECT_EQ(platform::seedFromEnvironment(), 123u);
    // The leading 12 must not be taken as the seed.
    seed.set("12x");
    EXPECT_EQ(platform::seedFromEnvironment(), std::nullopt);
    seed.unset();
    EXPECT_EQ(platform::seedFromEnvironment(), std::nullopt);
}

}  // namespace

/*
 * Tests generated GUIDs for their text layout, for repeats and for randomness at each position,
 * using repeated sampling because no single value can be predicted.
 */
#include "platform/core/Guid.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

bool isLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

TEST(GuidTest, IsVersion4UuidText) {
    for (int i = 0; i < 200; ++i) {
        std::string guid = platform::makeGuid();
        ASSERT_EQ(guid.size(), 36u) << guid;
        for (size_t k = 0; k < guid.size(); ++k) {
            if (k == 8 || k == 13 || k == 18 || k == 23) EXPECT_EQ(guid[k], '-') << guid;
            else EXPECT_TRUE(isLowerHex(guid[k])) << guid;
        }
        EXPECT_EQ(guid[14], '4') << guid;
        // The variant's top two bits are fixed at 10, which leaves only 8, 9, a and b here.
        EXPECT_NE(std::string("89ab").find(guid[19]), std::string::npos) << guid;
    }
}

TEST(GuidTest, ManyAreAllDifferent) {
    std::set<std::string> seen;
    const int count = 20000;
    for (int i = 0; i < count; ++i) seen.insert(platform::makeGuid());
    EXPECT_EQ(seen.size(), static_cast<size_t>(count));
}

TEST(GuidTest, RandomBitsVaryInEveryHexPosition) {
    // A stuck position (such as a counter or a badly shifted byte) shows up
    // as one digit that never changes.
    std::set<char> digits[36];
    // With evenly random digits, the chance that a given one is missing from a position after 500
    // draws is (15/16)^500, about 1 in 10^14, so the exact counts below are dependable.
    for (int i = 0; i < 500; ++i) {
        std::string guid = platform::makeGuid();
        for (size_t k = 0; k < guid.size(); ++k) digits[k].insert(guid[k]);
    }
    for (size_t k = 0; k < 36; ++k) {
        if (k == 8 || k == 13 || k == 18 || k == 23 || k == 14) continue;
        size_t expected = k == 19 ? 4 : 16;
        EXPECT_EQ(digits[k].size(), expected) << "position " << k;
    }
}

}  // namespace

#include <gtest/gtest.h>
#include "platform/Value.hpp"
TEST(Smoke, Compiles) { EXPECT_EQ(platform::Value(1.5).toString(), "1.5"); }

// Turning about a registration point.

#include <gtest/gtest.h>

#include "ketrane/display/Rotator.hpp"
#include "platform/display/Shape.hpp"

namespace {

using ketrane::display::Rotator;
using platform::make;

// The angle is in degrees; x and y are where the target must end up after starting at (0, 0).
struct TurnCase {
    double angle, x, y;
};

class RotatorTurns : public ::testing::TestWithParam<TurnCase> {};

TEST_P(RotatorTurns, AboutAPointTenToTheRight) {
    auto target = make<platform::Shape>();
    Rotator r(target, make<platform::Point>(10, 0));
    r.setRotation(GetParam().angle);
    // The target starts 10 to the left of the pivot, an offset of (-10, 0). At 90 the offset
    // becomes (0, -10), so the target lands on (10, -10).
    EXPECT_NEAR(target->x(), GetParam().x, 1e-9);
    EXPECT_NEAR(target->y(), GetParam().y, 1e-9);
    EXPECT_NEAR(r.rotation(), GetParam().angle, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Table, RotatorTurns,
                         ::testing::Values(TurnCase{0, 0, 0}, TurnCase{90, 10, -10}, TurnCase{180, 20, 0},
                                           TurnCase{-90, 10, 10}));

TEST(RotatorTest, RotateByAddsToTheCurrentAngle) {
    auto target = make<platform::Shape>();
    target->setX(4);
    target->setY(4);
    Rotator r(target, make<platform::Point>(5, 5));
    r.rotateBy(90);
    r.rotateBy(90);
    // The offset from the pivot is (4 - 5, 4 - 5) = (-1, -1). Two quarter turns negate it to (1,
    // 1), which puts the target at (6, 6).
    EXPECT_NEAR(target->x(), 6, 1e-9);
    EXPECT_NEAR(target->y(), 6, 1e-9);
    EXPECT_NEAR(target->rotation(), 180, 1e-9);
}

}  // namespace

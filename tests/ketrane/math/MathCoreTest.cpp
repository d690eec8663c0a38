/*
 * Pins the results of MathCore's static functions to fixed figures, including edge cases such as
 * NaN, infinities, null objects, empty collections and the limits of 32-bit integers. Many tests
 * keep a local table of cases and walk it in one loop, with a label or the input naming the row
 * that fails. Tables with an actual column call the function while the table is built, so their
 * loop only compares. expectSame does the comparing where NaN can be an expected result, and the
 * tests that draw random values seed the generator first.
 */
#include "ketrane/math/MathCore.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>

#include "platform/pixels/Geometry.hpp"
#include "platform/core/Random.hpp"
#include "platform/core/Reflection.hpp"

namespace {

using ketrane::math::MathCore;
using platform::make;
using platform::makeArray;
using platform::makeObject;
using platform::Value;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double PI = std::numbers::pi;

// NaN compares unequal to itself; expect it by name.
void expectSame(double actual, double expected, const char* what) {
    // EXPECT_DOUBLE_EQ tolerates four units in the last place, so results built from PI need not
    // match bit for bit; it also takes -0 and 0 as equal.
    if (std::isnan(expected)) EXPECT_TRUE(std::isnan(actual)) << what << " gave " << actual;
    else EXPECT_DOUBLE_EQ(actual, expected) << what;
}

// Returning Value instead of a typed pointer lets one table column hold points, plain objects and
// null side by side.
Value point(double x, double y) { return make<platform::Point>(x, y); }
Value rect(double x, double y, double w, double h) { return make<platform::Rectangle>(x, y, w, h); }

// The range is half open: -2 may be drawn, 5 may not.
TEST(MathCoreRandom, NumbersStayInTheirRange) {
    platform::seedRandom(3);
    for (int i = 0; i < 500; ++i) {
        const double r = MathCore::getRandomNumber(-2, 5);
        EXPECT_GE(r, -2);
        EXPECT_LT(r, 5);
    }
}

TEST(MathCoreRandom, IntsCoverBothBounds) {
    platform::seedRandom(5);
    std::set<int32_t> seen;
    for (int i = 0; i < 1000; ++i) {
        // With equal bounds the range still holds one value, so the result is fixed.
        EXPECT_EQ(MathCore::getRandomInt(0, 0), 0);
        seen.insert(MathCore::getRandomInt(0, 9));
    }
    // The upper bound 9 is included, unlike in getRandomNumber. With 1000 draws from ten values,
    // the chance of missing a given one is 0.9^1000, below 10^-45.
    EXPECT_EQ(seen, (std::set<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // The whole 32-bit range: its span does not overflow, so both halves occur.
    bool negative = false, positive = false;
    for (int i = 0; i < 100; ++i) {
        // INT_MAX - INT_MIN + 1 is 2^32, which does not fit in 32 bits, so the span has to be
        // computed in a wider type.
        const int32_t r = MathCore::getRandomInt(INT_MIN, INT_MAX);
        negative = negative || r < 0;
        positive = positive || r > 0;
    }
    EXPECT_TRUE(negative && positive);
    // A span of two at the very bottom of the type: adding the offset to INT_MIN must not leave
    // the two bounds.
    const int32_t wide = MathCore::getRandomInt(INT_MIN, INT_MIN + 1);
    EXPECT_TRUE(wide == INT_MIN || wide == INT_MIN + 1);
}

// Halves round upwards, not away from zero: 2.5 gives 3 but -2.5 gives -2. The value just below a
// half guards against floor(x + 0.5), since that sum rounds to 1 in a double. With an interval the
// quotient is rounded and scaled back: 8 / 5 = 1.6 becomes 2, hence 10. lerp does not clamp its
// factor, so 2 gives 10 + 10 * 2 = 30.
TEST(MathCoreRounding, ToAnInterval) {
    struct Case {
        const char* what;
        double actual, expected;
    } cases[] = {
        {"round 2.5", MathCore::round(2.5), 3},
        {"round -2.5", MathCore::round(-2.5), -2},
        {"round 2.4999", MathCore::round(2.4999), 2},
        {"round just below a half", MathCore::round(0.49999999999999994), 0},
        {"round 7 to 5", MathCore::round(7, 5), 5},
        {"round 8 to 5", MathCore::round(8, 5), 10},
        {"floor 7.9 to 0.5", MathCore::floor(7.9, 0.5), 7.5},
        {"floor -0.1", MathCore::floor(-0.1), -1},
        {"ceil 7.1 to 0.5", MathCore::ceil(7.1, 0.5), 7.5},
        {"ceil -0.1", MathCore::ceil(-0.1), 0},
        {"lerp", MathCore::lerp(10, 20, 0.25), 12.5},
        {"lerp beyond", MathCore::lerp(10, 20, 2), 30},
    };
    for (const auto& c : cases) expectSame(c.actual, c.expected, c.what);
}

// Both ends are included, so the defaults give 0 to 99 as 100 elements. An end below the start
// counts down, and equal ends give a single element.
TEST(MathCoreGetIntVector, CountsTowardsTheEnd) {
    auto all = MathCore::getIntVector();
    EXPECT_EQ(all->elementType(), platform::ElementType::Int);
    ASSERT_EQ(all->length(), 100u);
    EXPECT_EQ(all->get(0).toNumber(), 0);
    EXPECT_EQ(all->get(99).toNumber(), 99);
    EXPECT_EQ(MathCore::getIntVector(3, 1)->join(","), "3,2,1");
    EXPECT_EQ(MathCore::getIntVector(4, 4)->join(","), "4");
}

// Bounds in the wrong order are exchanged, so 5 between 10 and 0 stays 5. A NaN bound leaves its
// side open, while a NaN number stays NaN.
TEST(MathCoreGetRangedNumber, Clamps) {
    struct Case {
        const char* what;
        double number, min, max, expected;
    } cases[] = {
        {"bounds exchanged", 5, 10, 0, 5},
        {"NaN max is no bound", 20, 0, NaN, 20},
        {"NaN min is no bound", -20, NaN, 0, -20},
        {"below", -1, 0, Inf, 0},
        {"above", 11, 0, 10, 10},
        {"NaN number", NaN, 0, 10, NaN},
    };
    for (const auto& c : cases) expectSame(MathCore::getRangedNumber(c.number, c.min, c.max), c.expected, c.what);
    // Without a max argument a huge number must come back uncapped.
    EXPECT_EQ(MathCore::getRangedNumber(1e300, 0), 1e300);
}

TEST(MathCoreGetCycledNumber, WrapsIntoTheRange) {
    struct Case {
        const char* what;
        double number, a, b;
        bool includeB;
        double expected;
    } cases[] = {
        {"-30 in 0..360", -30, 360, 0, false, 330},
        {"360 in 0..360", 360, 360, 0, false, 0},
        {"725 in 0..360", 725, 0, 360, false, 5},
        {"7 in 1..6 with 6", 7, 1, 6, true, 1},
        {"0 in 1..6 with 6", 0, 1, 6, true, 6},
        {"6 in 1..6 with 6", 6, 1, 6, true, 6},
        {"empty range", 3, 2, 2, false, NaN},
        // A range far from 0: adding one span at a time would run 10^8 rounds.
        {"far range", 3, 1e9, 1e9 + 10, false, 1e9 + 3},
        {"far negative range", 3, -1e9 - 10, -1e9, false, -1e9 - 7},
        // One span at a time would take 3 x 10^15 rounds; 10^17 + 3 is not a
        // real, so the nearest one in the range.
        {"very far range", 3, 1e17, 1e17 + 32, false, 1e17},
    };
    for (const auto& c : cases)
        expectSame(MathCore::getCycledNumber(c.number, c.a, c.b, c.includeB), c.expected, c.what);
    // Defaults: b 0, upper end excluded.
    EXPECT_EQ(MathCore::getCycledNumber(370, 360), 10);
}

// The target comes first and the current angle second. From 350 to 10 the shorter way is +20, so
// one step gives 351. Passing false as the fourth argument makes the third a fraction of the way:
// 350 + 0.5 * 20 = 360, which shows that the result is not wrapped back to 0. An exact half turn
// goes upwards, and a target closer than one step is returned itself.
TEST(MathCoreStepAngle, TakesTheShorterWayRound) {
    struct Case {
        const char* what;
        double actual, expected;
    } cases[] = {
        {"degree through 360", MathCore::stepDegree(10, 350), 351},
        {"degree fraction of the turn", MathCore::stepDegree(10, 350, 0.5, false), 360},
        {"degree backwards", MathCore::stepDegree(340, 10, 5), 5},
        {"degree within one step", MathCore::stepDegree(10.5, 10), 10.5},
        {"degree half turn", MathCore::stepDegree(180, 0, 1), 1},
        {"many whole turns", MathCore::stepDegree(360000010, 0), 1},
        {"radian default step", MathCore::stepRadian(1, 0), PI / 180},
        {"radian through pi", MathCore::stepRadian(-3, 3, 1, false), 3 + (2 * PI - 6)},
        {"infinite target", MathCore::stepDegree(Inf, 0), NaN},
    };
    for (const auto& c : cases) expectSame(c.actual, c.expected, c.what);
}

// The arguments are target, current, step, percent and minDis. Percent and step add up: 0 + 100 *
// 0.5 + 1 = 51. The sign of the step is ignored in favour of the direction to the target, so -2
// still climbs from 0 to 2. With minDis 0 the half left after 8.5 + 1 is kept instead of being
// snapped to 10.
TEST(MathCoreStepNumber, StepsAndSnaps) {
    struct Case {
        const char* what;
        double actual, expected;
    } cases[] = {
        {"one step up", MathCore::stepNumber(10, 0), 1},
        {"snap near the target", MathCore::stepNumber(10, 9.5), 10},
        {"one step down", MathCore::stepNumber(0, 10), 9},
        {"negative step takes the sign of the way", MathCore::stepNumber(10, 0, -2), 2},
        {"percent of the way", MathCore::stepNumber(100, 0, 0, 0.5), 50},
        {"percent and step", MathCore::stepNumber(100, 0, 1, 0.5, 0), 51},
        {"at the target", MathCore::stepNumber(5, 5), 5},
        {"minDis 0 does not snap early", MathCore::stepNumber(10, 8.5, 1, 0, 0), 9.5},
    };
    for (const auto& c : cases) expectSame(c.actual, c.expected, c.what);
}

TEST(MathCoreAngles, ArcTangents) {
    EXPECT_EQ(MathCore::smartAtan2(0, 0), 0);
    // The arguments are y, then x. A plain atan2(1, 0) returns PI / 2 and would fail the strict
    // comparison below; the result has to stay just under the right angle.
    const double up = MathCore::smartAtan2(1, 0);
    EXPECT_LT(up, PI / 2);
    EXPECT_GT(up, PI / 2 - 0.001);
    EXPECT_DOUBLE_EQ(MathCore::smartAtan2(1, 1), PI / 4);
}

// Angles both ways, by the functions and by the two ratios: one degree and
// one radian as the documented figures give them, and the turns a caller
// meets.
TEST(MathCoreAngles, DegreesAndRadiansConvertBothWaysByFunctionAndByRatio) {
    // 720 degrees must give 4 * PI: conversion keeps whole turns and the sign.
    const struct {
        double degrees, radians;
    } cases[] = {
        {0, 0},          {1, 0.017453292519943295}, {57.29577951308232, 1}, {90, PI / 2},
        {180, PI},       {-45, -PI / 4},            {360, 2 * PI},          {720, 4 * PI},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        EXPECT_DOUBLE_EQ(MathCore::degreeToRadians(c.degrees), c.radians);
        EXPECT_DOUBLE_EQ(MathCore::radiansToDegree(c.radians), c.degrees);
        // RADIAN_DEGREE_RATIO is the factor from degrees to radians, about 0.01745, and
        // DEGREE_RADIAN_RATIO the one back, about 57.3. Exchanging them would break every row but
        // the zero one.
        EXPECT_DOUBLE_EQ(c.degrees * MathCore::RADIAN_DEGREE_RATIO, c.radians);
        EXPECT_DOUBLE_EQ(c.radians * MathCore::DEGREE_RADIAN_RATIO, c.degrees);
    }
}

// The angle is that of target minus origin, with y growing downwards: (5, 8) - (5, 2) = (0, 6)
// gives PI / 2. Null counts as (0, 0) on either side, so a null target seen from (1, 0) lies at
// (-1, 0), which is PI.
TEST(MathCoreGetPointRadians, DirectionFromOriginToTarget) {
    struct Case {
        const char* what;
        Value target, origin;
        double expected;
    } cases[] = {
        {"straight down", point(5, 8), point(5, 2), PI / 2},
        {"straight up", point(5, 0), point(5, 2), -PI / 2},
        {"same point", point(5, 2), point(5, 2), 0},
        {"null origin", point(1, 1), nullptr, PI / 4},
        {"null target", nullptr, point(1, 0), PI},
        {"plain objects", makeObject({{"x", -1}, {"y", 0}}), makeObject({{"x", 0}, {"y", 0}}), PI},
    };
    for (const auto& c : cases) expectSame(MathCore::getPointRadians(c.target, c.origin), c.expected, c.what);
}

TEST(MathCoreSetRect, CopiesOnlyTheRectanglesProperties) {
    Value r = rect(0, 0, 10, 10);
    Value out = MathCore::setRect(r, makeObject({{"x", 5}, {"foo", 1}}));
    // The rectangle is changed in place and returned, not copied.
    EXPECT_EQ(out.identity(), r.identity());
    EXPECT_EQ(r.as<platform::Rectangle>()->toString(), "(x=5, y=0, w=10, h=10)");
    // Without a property object nothing is reset, so the x set above stays 5.
    MathCore::setRect(r);
    EXPECT_EQ(r.as<platform::Rectangle>()->x, 5);
}

TEST(MathCoreRandomSelect, PicksEveryElementAndNullWhenEmpty) {
    platform::seedRandom(9);
    EXPECT_TRUE(MathCore::randomSelect(makeArray()).isNull());
    EXPECT_TRUE(MathCore::randomSelect(nullptr).isNull());
    std::set<std::string> seen;
    auto vec = platform::makeVector(platform::ElementType::Int, {4, 5, 6});
    // Text is collected because it can be ordered in a std::set; 200 draws from three elements
    // make a miss practically impossible.
    for (int i = 0; i < 200; ++i) seen.insert(MathCore::randomSelect(vec).toString());
    EXPECT_EQ(seen, (std::set<std::string>{"4", "5", "6"}));
}

TEST(MathCoreSrand, RepeatableSequenceInTheUnitRange) {
    EXPECT_DOUBLE_EQ(MathCore::srand(0.5), 0.4999837900977506);
    // Zero maps to itself, so a sequence started from 0 never leaves it.
    EXPECT_EQ(MathCore::srand(0), 0);
    double a = 0.123, b = 0.123;
    for (int i = 0; i < 1000; ++i) {
        // Each result is the seed of the next call, so the same start gives the same sequence.
        a = MathCore::srand(a);
        b = MathCore::srand(b);
        ASSERT_EQ(a, b);
        ASSERT_GE(a, 0);
        ASSERT_LT(a, 1);
    }
}

// The fraction is dropped first, so 2.5 counts as 2, and NaN counts as 0. Testing the lowest bit
// also works for negatives, where -3 % 2 is -1 and not 1. 4294967297 is 2^32 + 1, so its lowest
// bit is set although it exceeds 32 bits.
TEST(MathCoreIsEven, LowestBitOfTheInteger) {
    struct Case {
        double number;
        bool even;
    } cases[] = {{2, true}, {2.5, true}, {-3, false}, {-4, true}, {NaN, true}, {7, false}, {4294967297.0, false}};
    for (const auto& c : cases) EXPECT_EQ(MathCore::isEven(c.number), c.even) << c.number;
}

TEST(MathCoreAveragePoint, MeanOfThePoints) {
    auto pts = platform::makeVector(platform::ElementType::Object, {point(0, 0), point(2, 4), point(4, -1)});
    auto mean = MathCore::averagePoint(pts);
    ASSERT_TRUE(mean);
    EXPECT_EQ(mean->x, 2);
    EXPECT_EQ(mean->y, 1);
    // No points means no mean: null is returned, not a point from a division by zero.
    EXPECT_FALSE(MathCore::averagePoint(platform::makeVector(platform::ElementType::Object)));
    EXPECT_FALSE(MathCore::averagePoint(nullptr));
    auto fromObjects = MathCore::averagePoint(makeArray({makeObject({{"x", 1}, {"y", 3}})}));
    ASSERT_TRUE(fromObjects);
    EXPECT_EQ(fromObjects->toString(), "(x=1, y=3)");
}

TEST(MathCoreUnits, PointsAndPixels) {
    EXPECT_EQ(MathCore::pointToPixel(12), 16u);
    EXPECT_EQ(MathCore::pointToPixel(10), 13u);
    EXPECT_EQ(MathCore::pointToPixel(72, 300), 300u);
    EXPECT_EQ(MathCore::pixelToPoint(13), 9u);
    EXPECT_EQ(MathCore::pixelToPoint(96), 72u);
    EXPECT_EQ(MathCore::pixelToPoint(300, 300), 72u);
}

// Edges are inclusive: 0 + 10 reaches 10, so a shared corner is a hit, while a start at 10.5 or 11
// is not.
TEST(MathCoreRectHitTest, OverlapOrContact) {
    struct Case {
        const char* what;
        Value a, b;
        bool hit;
    } cases[] = {
        {"corner contact", rect(0, 0, 10, 10), rect(10, 10, 5, 5), true},
        {"gap to the right", rect(0, 0, 10, 10), rect(11, 0, 5, 5), false},
        {"gap to the left", rect(11, 0, 5, 5), rect(0, 0, 10, 10), false},
        {"inside", rect(0, 0, 10, 10), rect(2, 2, 1, 1), true},
        {"second left of first", rect(5, 5, 2, 2), rect(0, 0, 6, 6), true},
        {"below", rect(0, 0, 10, 10), rect(0, 10.5, 5, 5), false},
        {"null", rect(0, 0, 1, 1), nullptr, false},
        {"plain object", makeObject({{"x", 0}, {"y", 0}, {"width", 3}, {"height", 3}}), rect(3, 0, 1, 1), true},
    };
    for (const auto& c : cases) EXPECT_EQ(MathCore::rectHitTest(c.a, c.b), c.hit) << c.what;
}

// A power of two is its own answer. Above 2^31 the next power does not fit in 32 bits and the
// result is 0, as it is for 0 itself.
TEST(MathCoreNextPowerOfTwo, SmallestAtOrAbove) {
    struct Case {
        uint32_t v, expected;
    } cases[] = {{17, 32}, {16, 16}, {0, 0}, {1, 1}, {3, 4}, {1u << 31, 1u << 31}, {(1u << 31) + 1, 0}, {UINT32_MAX, 0}};
    for (const auto& c : cases) EXPECT_EQ(MathCore::nextPowerOfTwo(c.v), c.expected) << c.v;
}

// The sign follows from C++ remainders: (4, -6) goes to (-6, 4), (4, -2) and (-2, 0), giving -2.
// INT_MIN % -1 overflows in C++, so that pair has to be handled without computing it, and INT_MIN
// with 0 must come back as it is because it has no positive counterpart.
TEST(MathCoreGCD, RemaindersTakeTheDividendsSign) {
    struct Case {
        int32_t a, b, expected;
    } cases[] = {{12, 18, 6}, {4, -6, -2}, {7, 0, 7}, {0, 5, 5}, {17, 5, 1}, {INT_MIN, -1, -1}, {INT_MIN, 0, INT_MIN}};
    for (const auto& c : cases) EXPECT_EQ(MathCore::GCD(c.a, c.b), c.expected) << c.a << "," << c.b;
}

}  // namespace

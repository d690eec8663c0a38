/*
 * Number helpers without state of their own: rounding to an interval, clamping and cycling, easing
 * steps, angles, random picks, and simple geometry and integer arithmetic. Points, rectangles and
 * lists arrive as untyped values; coordinates are read by property name with null standing at 0,
 * and lists go through the sequence helpers. The angle steps share stepAngle, which clamps with
 * getRangedNumber.
 */
#include "ketrane/math/MathCore.hpp"

#include <cmath>
#include <numbers>
#include <utility>

#include "ketrane/math/Sequence.hpp"
#include "ketrane/utils/ObjectCore.hpp"
#include "platform/core/Random.hpp"
#include "platform/core/Reflection.hpp"
#include "platform/pixels/Geometry.hpp"

namespace ketrane::math {

using platform::Value;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// A coordinate of a point or rectangle; a null value stands at 0.
double coordinate(const Value& shape, std::string_view name) {
    if (shape.isNullish()) return 0;
    return platform::getProperty(shape, name).toNumber();
}

// The shared body of stepRadian and stepDegree, for a half turn of half.
double stepAngle(double target, double current, double step, bool absolute, double half) {
    const double full = 2 * half;
    double d = target - current;
    // An infinite turn has no shorter way round (and would never leave the loops).
    if (std::isinf(d)) return NaN;
    // Take many whole turns off at once; subtracting them one by one would
    // take for ever, and not end at all once a turn is below the precision.
    if (std::fabs(d) > 2 * full) d = std::fmod(d, full);
    while (d >= half) d -= full;
    while (d <= -half) d += full;
    // By now d is the shorter way round, and an exact half turn has become the positive one. With
    // absolute, step limits the size of the move; otherwise it is the share of d to go. In
    // degrees, from 10 towards 350, d is 340, then -20: an absolute step of 5 gives 5, a share of
    // 0.5 gives 0. The result is not wrapped, so from 2 the same absolute step gives -3.
    d = absolute ? MathCore::getRangedNumber(d, -step, step) : d * step;
    return current + d;
}

}  // namespace

double MathCore::getRandomNumber(double min, double max) { return platform::random() * (max - min) + min; }

// t is not clamped: from 10 to 20, a t of 1.5 gives 25.
double MathCore::lerp(double start, double end, double t) { return (end - start) * t + start; }

// Halves go up, also below zero: -2.5 to the interval 1 gives -2, where std::round would give -3.
// With the interval 5, 7 gives 5 and 8 gives 10.
double MathCore::round(double nNumber, double nRoundToInterval) {
    const double x = nNumber / nRoundToInterval;
    const double below = std::floor(x);
    // x - floor(x) is exact, so a half-way value is recognised exactly.
    const double whole = x - below >= 0.5 ? below + 1 : below;
    return whole * nRoundToInterval;
}

// Rounds towards negative infinity, not towards zero: -7 to the interval 5 gives -10.
double MathCore::floor(double nNumber, double nRoundToInterval) {
    return std::floor(nNumber / nRoundToInterval) * nRoundToInterval;
}

double MathCore::ceil(double nNumber, double nRoundToInterval) {
    return std::ceil(nNumber / nRoundToInterval) * nRoundToInterval;
}

int32_t MathCore::getRandomInt(int32_t min, int32_t max) {
    // In reals, so that wide ranges do not overflow.
    const double span = static_cast<double>(max) - static_cast<double>(min) + 1;
    // The 1 in span makes max reachable: for 1 to 6, a random value of 0.99 gives 5.94 + 1,
    // floored to 6.
    return platform::toInt32(std::floor(platform::random() * span + min));
}

std::shared_ptr<platform::Vector> MathCore::getIntVector(int32_t startInt, int32_t endInt) {
    auto result = platform::makeVector(platform::ElementType::Int);
    const int64_t step = startInt < endInt ? 1 : -1;
    for (int64_t i = startInt;; i += step) {
        result->push(static_cast<int32_t>(i));
        // Tested after the push, so the end is included and equal bounds give one element; 3 to 1
        // gives 3, 2, 1.
        if (i == endInt) break;
    }
    return result;
}

double MathCore::getRangedNumber(double number, double min, double max) {
    // Bounds may come in either order. A NaN bound fails this comparison, stays where it is and
    // then counts as no limit on its side.
    if (min > max) std::swap(min, max);
    if (std::isnan(min)) min = -std::numeric_limits<double>::infinity();
    if (std::isnan(max)) max = std::numeric_limits<double>::infinity();
    // Needs its own test: the min and max below would turn a NaN number into the lower bound.
    if (std::isnan(number)) return NaN;
    return std::max(min, std::min(number, max));
}

double MathCore::getCycledNumber(double number, double a, double b, bool includeB) {
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    // With includeB the span counts whole numbers, both ends included: for 1 to 5 it is 5, so 6
    // gives 1 and 0 gives 5. Without it, 0 to 360 takes 360 back to 0. Equal bounds without
    // includeB make the span 0 and the result NaN.
    const double span = hi - lo + (includeB ? 1 : 0);
    double v = std::fmod(number, span);
    // As many spans at once as adding them one by one would take; a range
    // far from 0 would otherwise loop for a very long time, or for ever.
    if (v < lo) v += std::ceil((lo - v) / span) * span;
    if (v > hi) v -= std::ceil((v - hi) / span) * span;
    return v;
}

double MathCore::stepRadian(double targetRadian, double currentRadian, double step, bool absolute) {
    return stepAngle(targetRadian, currentRadian, step, absolute, std::numbers::pi);
}

double MathCore::stepDegree(double tagertDegree, double currentDegree, double step, bool absolute) {
    return stepAngle(tagertDegree, currentDegree, step, absolute, 180);
}

double MathCore::stepNumber(double target, double current, double stepValue, double stepPercent, double minDis) {
    const double d = target - current;
    // Only the size of stepValue counts; its sign is taken from the direction to the target.
    stepValue = d > 0 ? std::fabs(stepValue) : -std::fabs(stepValue);
    const double s = d * stepPercent + stepValue;
    const double rest = d - s;
    // Snaps to the target once the remaining distance is within minDis. From 90 to 100 with a
    // stepValue of 5 and a stepPercent of 0.1, the step is 6 and 4 remain: a minDis of 4 returns
    // 100, a smaller one 96.
    if (rest >= -minDis && rest <= minDis) return target;
    return current + s;
}

// A zero x counts as 0.0001, so straight up comes out just below a quarter turn: for a y of 1
// about 1.5707 instead of 1.5708.
double MathCore::smartAtan2(double y, double x) { return std::atan2(y, x == 0 ? 0.0001 : x); }

Value MathCore::setRect(const Value& rect, const Value& paramObj) {
    utils::ObjectCore::setData(rect, paramObj);
    return rect;
}

double MathCore::getPointRadians(const Value& objTarget, const Value& objOrigin) {
    const double dx = coordinate(objTarget, "x") - coordinate(objOrigin, "x");
    const double dy = coordinate(objTarget, "y") - coordinate(objOrigin, "y");
    // Vertical directions get exact quarter turns, and two equal points give 0.
    if (dx == 0) {
        if (dy > 0) return std::numbers::pi / 2;
        if (dy == 0) return 0;
        return -std::numbers::pi / 2;
    }
    return std::atan2(dy, dx);
}

double MathCore::radiansToDegree(double radians) { return radians / std::numbers::pi * 180; }

double MathCore::degreeToRadians(double degree) { return degree * std::numbers::pi / 180; }

Value MathCore::randomSelect(const Value& aov) {
    if (aov.isNullish()) return nullptr;
    const size_t n = sequence::length(aov);
    if (n == 0) return nullptr;
    // The cast drops the fraction: with 4 elements, a random value of 0.99 gives 3.96 and so index
    // 3.
    return sequence::at(aov, static_cast<size_t>(static_cast<double>(n) * platform::random()));
}

// One step of a multiplicative generator: the same Seed gives the same number, and a Seed of 0
// gives 0. The product stays below 2^53 in size, so the double holds it exactly and the remainder
// is exact too.
double MathCore::srand(double Seed) {
    constexpr double MODULUS = 2147483647;  // 2^31 - 1
    const int32_t s = platform::toInt32(Seed * MODULUS);
    return std::fmod(69621.0 * s, MODULUS) / MODULUS;
}

bool MathCore::isEven(double number) { return (platform::toInt32(number) & 1) == 0; }

std::shared_ptr<platform::Point> MathCore::averagePoint(const Value& points) {
    const auto items = sequence::elementsOrNone(points);
    // Keeps the division below from being 0 / 0. A null point inside the list does count, as one
    // at (0, 0).
    if (items.empty()) return nullptr;
    double sumX = 0, sumY = 0;
    for (const auto& p : items) {
        sumX += coordinate(p, "x");
        sumY += coordinate(p, "y");
    }
    const auto count = static_cast<double>(items.size());
    return platform::make<platform::Point>(sumX / count, sumY / count);
}

uint32_t MathCore::pointToPixel(uint32_t point, uint32_t dpi) {
    // A point is 1/72 inch: 18 points at 96 dpi are 24 pixels. The real 72.0 avoids integer
    // division, and the floor loses fractions, so converting there and back can give less than the
    // start.
    return platform::toUInt32(std::floor(point / 72.0 * dpi));
}

uint32_t MathCore::pixelToPoint(uint32_t pixel, uint32_t dpi) {
    return platform::toUInt32(std::floor(static_cast<double>(pixel) / dpi * 72));
}

bool MathCore::rectHitTest(const Value& rect1, const Value& rect2) {
    if (rect1.isNullish() || rect2.isNullish()) return false;
    auto overlaps = [&](std::string_view pos, std::string_view size) {
        const double p1 = coordinate(rect1, pos), p2 = coordinate(rect2, pos);
        // The rectangle that starts first must reach the start of the other. Touching edges count
        // as a hit: x 0 with width 10 meets x 10.
        return p1 <= p2 ? p2 - p1 <= coordinate(rect1, size) : p1 - p2 <= coordinate(rect2, size);
    };
    return overlaps("x", "width") && overlaps("y", "height");
}

uint32_t MathCore::nextPowerOfTwo(uint32_t v) {
    // Zero would wrap round at the decrement, and above 2^31 the next power does not fit 32 bits.
    if (v == 0 || v > (1u << 31)) return 0;
    // The decrement lets a power of two return itself. The shifts then fill every bit below the
    // highest: 5 becomes 4 (100), then 7 (111), and 8 is returned.
    --v;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}

int32_t MathCore::GCD(int32_t a, int32_t b) {
    // In 64 bits: the remainder of INT32_MIN by -1 overflows 32.
    int64_t x = a, y = b;
    // Euclid's algorithm: 12 and 18 become 18 and 12, then 12 and 6, then 6 and 0, giving 6. When
    // b is 0 the loop does not run and a is returned with its sign.
    while (y != 0) {
        const int64_t r = x % y;
        x = y;
        y = r;
    }
    return static_cast<int32_t>(x);
}

}  // namespace ketrane::math

#pragma once
// Numeric helpers: random numbers, rounding to an interval, clamping and
// wrapping, stepping values and angles towards a target, a seeded
// pseudo-random step, point and rectangle tests, and unit conversions.
//
// Angles are in radians unless a name says degrees; the screen's y axis
// points down, so a positive angle turns clockwise. Points and rectangles
// are any values with x and y (and width, height) properties.

#include <cstdint>
#include <limits>
#include <memory>

#include "platform/core/Containers.hpp"
#include "platform/core/Value.hpp"

namespace platform {
class Point;
}

namespace ketrane::math {

class MathCore final {
public:
    static constexpr double DEGREE_RADIAN_RATIO = 57.29577951308232;     // degrees per radian
    static constexpr double RADIAN_DEGREE_RATIO = 0.017453292519943295;  // radians per degree

    // Uniform in [min, max).
    static double getRandomNumber(double min, double max);
    static double lerp(double start, double end, double t);
    // To a multiple of the interval; round sends a half-way value up
    // (towards positive infinity).
    static double round(double nNumber, double nRoundToInterval = 1);
    static double floor(double nNumber, double nRoundToInterval = 1);
    static double ceil(double nNumber, double nRoundToInterval = 1);
    // Uniform over min to max, both included (for min <= max).
    static int32_t getRandomInt(int32_t min, int32_t max);
    // Every integer from startInt to endInt, both included, counting towards endInt.
    static std::shared_ptr<platform::Vector> getIntVector(int32_t startInt = 0, int32_t endInt = 99);

    // number clamped to [min, max]; swapped bounds are put in order, a NaN
    // bound is no bound, a NaN number gives NaN.
    static double getRangedNumber(double number, double min,
                                  double max = std::numeric_limits<double>::infinity());
    // number wrapped into the range between a and b (b itself belongs to it
    // with includeB, for integer ranges); an empty range gives NaN.
    static double getCycledNumber(double number, double a, double b = 0, bool includeB = false);

    // One step of an angle towards a target the shorter way round: at most
    // step with absolute, else the fraction step of the remaining turn.
    static double stepRadian(double targetRadian, double currentRadian, double step = RADIAN_DEGREE_RATIO,
                             bool absolute = true);
    static double stepDegree(double tagertDegree, double currentDegree, double step = 1, bool absolute = true);
    // One step of a value towards a target; snaps to the target once the
    // rest of the way is within minDis.
    static double stepNumber(double target, double current, double stepValue = 1, double stepPercent = 0,
                             double minDis = 1);
    // atan2 with an x of exactly 0 taken as 0.0001.
    static double smartAtan2(double y, double x);

    // Copies the entries of paramObj that rect has as properties; returns rect.
    static platform::Value setRect(const platform::Value& rect, const platform::Value& paramObj = nullptr);
    // The direction from origin to target; a null point stands for (0, 0).
    static double getPointRadians(const platform::Value& objTarget, const platform::Value& objOrigin = nullptr);
    static double radiansToDegree(double radians);
    static double degreeToRadians(double degree);
    // A random element of an array or vector; null when it is empty or null.
    static platform::Value randomSelect(const platform::Value& aov);
    // The next value of a repeatable pseudo-random sequence: feed each result
    // back in as the next seed. A seed in [0, 1) gives a result in [0, 1).
    static double srand(double Seed);
    // The lowest bit of number taken as a 32-bit integer is 0.
    static bool isEven(double number);
    // The mean of a vector (or array) of points; null when it is empty or null.
    static std::shared_ptr<platform::Point> averagePoint(const platform::Value& points);
    // Typographic points and pixels at a resolution, rounded down.
    static uint32_t pointToPixel(uint32_t point, uint32_t dpi = 96);
    static uint32_t pixelToPoint(uint32_t pixel, uint32_t dpi = 96);
    // The rectangles overlap or touch; false when either is null.
    static bool rectHitTest(const platform::Value& rect1, const platform::Value& rect2);
    // The smallest power of two at or above v; 0 for 0 and above 2^31.
    static uint32_t nextPowerOfTwo(uint32_t v);
    // Euclid's algorithm with remainders of the dividend's sign, so negative
    // arguments can give a negative result.
    static int32_t GCD(int32_t a, int32_t b);
};

}  // namespace ketrane::math

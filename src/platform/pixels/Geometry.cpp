/*
 * Describes points and rectangles to the reflection system and formats them as text. Each class
 * record is a function-local static, built on the first call and shared afterwards, and the
 * initialisers at the end make that first call during start-up.
 */
#include "platform/pixels/Geometry.hpp"

namespace platform {

const ClassRecord& Point::staticClass() {
    static const ClassRecord& r = ClassBuilder<Point>("platform::Point")
                                      .field("x", &Point::x)
                                      .field("y", &Point::y)
                                      .constructor([](const Args& a) {
                                          // Missing coordinates become 0, matching the C++
                                          // constructor's defaults.
                                          return make<Point>(a.get<double>(0, 0.0), a.get<double>(1, 0.0));
                                      })
                                      .build();
    return r;
}

std::string Point::toString() const { return "(x=" + numberToText(x) + ", y=" + numberToText(y) + ")"; }

// The names given here are the keys for access by name, so renaming one breaks such lookups even
// though the C++ still compiles.
const ClassRecord& Rectangle::staticClass() {
    static const ClassRecord& r = ClassBuilder<Rectangle>("platform::Rectangle")
                                      .field("x", &Rectangle::x)
                                      .field("y", &Rectangle::y)
                                      .field("width", &Rectangle::width)
                                      .field("height", &Rectangle::height)
                                      .constructor([](const Args& a) {
                                          return make<Rectangle>(a.get<double>(0, 0.0), a.get<double>(1, 0.0),
                                                                 a.get<double>(2, 0.0), a.get<double>(3, 0.0));
                                      })
                                      .build();
    return r;
}

// The text shortens the labels to w and h, while the reflected fields are called width and height.
std::string Rectangle::toString() const {
    return "(x=" + numberToText(x) + ", y=" + numberToText(y) + ", w=" + numberToText(width) +
           ", h=" + numberToText(height) + ")";
}

namespace {
// Registered at start-up, so that a lookup by name finds the classes before
// anything has made an instance.
[[maybe_unused]] const ClassRecord& pointRegistered = Point::staticClass();
// Rectangle needs its own reference, since building Point's record does not build this one.
[[maybe_unused]] const ClassRecord& rectangleRegistered = Rectangle::staticClass();
}  // namespace

}  // namespace platform

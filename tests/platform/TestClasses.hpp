#pragma once
// Small reflected classes the platform tests use.

#include <string>

#include "platform/core/Reflection.hpp"

namespace testing_classes {

// A point in the package a.b, with a setter that has an effect and a
// read-only property.
class Point : public platform::Reflected {
    PLATFORM_REFLECTED(Point)
public:
    Point(double px = 0, double py = 0) : x(px), y(py) {}
    double x;
    double y;
    double scale() const { return scale_; }
    void setScale(double s) {
        scale_ = s;
        ++scaleWrites;
    }
    double length() const { return x * x + y * y; }
    int scaleWrites = 0;

private:
    double scale_ = 1;
};

// A subclass in the top-level package that takes extra entries.
class Tagged : public Point {
    PLATFORM_REFLECTED(Tagged)
public:
    std::string tag;
    platform::Value payload;
    void afterConstruct() override {
        Point::afterConstruct();
        ++hooks;
    }
    int hooks = 0;
};

// Counts its constructor arguments.
class Counter : public platform::Reflected {
    PLATFORM_REFLECTED(Counter)
public:
    explicit Counter(size_t n = 0) : arguments(n) {}
    size_t arguments;
};

}  // namespace testing_classes

#pragma once
// Plain points and rectangles of the display layer: public fields, reflected
// so that helpers can read and write x, y, width and height by name.

#include <string>

#include "platform/core/Reflection.hpp"

namespace platform {

class Point : public Reflected {
    PLATFORM_REFLECTED(Point)
public:
    explicit Point(double px = 0, double py = 0) : x(px), y(py) {}

    // "(x=1, y=2)"
    std::string toString() const override;

    double x;
    double y;
};

class Rectangle : public Reflected {
    PLATFORM_REFLECTED(Rectangle)
public:
    explicit Rectangle(double px = 0, double py = 0, double pwidth = 0, double pheight = 0)
        : x(px), y(py), width(pwidth), height(pheight) {}

    // "(x=0, y=0, w=10, h=10)"
    std::string toString() const override;

    double x;
    double y;
    double width;
    double height;
};

}  // namespace platform

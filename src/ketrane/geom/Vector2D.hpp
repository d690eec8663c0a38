#pragma once
// A mutable two-dimensional vector of reals. Length and angle are read-write
// properties; normalize, truncate, reverse and zero change the vector and
// return it, the arithmetic operations return new vectors.
//
// Angles are in radians (degree: in degrees) from the positive x axis; the
// screen's y axis points down, so positive angles turn clockwise.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/display/Graphics.hpp"
#include "platform/core/Reflection.hpp"

namespace ketrane::geom {

class Vector2D : public platform::Reflected {
    PLATFORM_REFLECTED(Vector2D)
public:
    explicit Vector2D(double px = 0, double py = 0) : x(px), y(py) {}

    // The angle between two vectors in [0, pi]; neither argument changes.
    static double angleBetween(const Vector2D& v1, const Vector2D& v2);

    std::shared_ptr<Vector2D> clone() const;
    Vector2D& zero();
    bool isZero() const { return x == 0 && y == 0; }

    double length() const;
    // Keeps the angle; a zero vector has the angle 0, so it becomes (L, 0).
    void setLength(double value);
    double lengthSQ() const { return x * x + y * y; }
    double radians() const;
    // Keeps the length.
    void setRadians(double value);
    double degree() const;
    void setDegree(double value);

    // A zero vector becomes (1, 0).
    Vector2D& normalize();
    // The length becomes at most max.
    Vector2D& truncate(double max);
    Vector2D& reverse();
    bool isNormalized() const { return length() == 1; }

    double dotProd(const Vector2D& o) const { return x * o.x + y * o.y; }
    double crossProd(const Vector2D& o) const { return x * o.y - y * o.x; }
    // (-y, x)
    std::shared_ptr<Vector2D> perp() const;
    // -1 when o lies on the negative side of the perpendicular, else 1.
    int32_t sign(const Vector2D& o) const;
    double dist(const Vector2D& o) const;
    double distSQ(const Vector2D& o) const;

    std::shared_ptr<Vector2D> add(const Vector2D& o) const;
    std::shared_ptr<Vector2D> subtract(const Vector2D& o) const;
    std::shared_ptr<Vector2D> multiply(double value) const;
    std::shared_ptr<Vector2D> divide(double value) const;
    bool equals(const Vector2D& o) const { return x == o.x && y == o.y; }

    // "[Vector2D (x:1, y:0.5)]"
    // A hairline of the colour (0xRRGGBB) from (0, 0) to (x, y).
    void draw(platform::Graphics& graphics, uint32_t color = 0) const;

    std::string toString() const override;

    double x;
    double y;
};

}  // namespace ketrane::geom

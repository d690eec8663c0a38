/*
 * Does plane vector arithmetic on two public doubles; length and angle are not stored but worked
 * out from x and y at each call. The length and angle setters go through polar form: they read the
 * part to keep, then rewrite both coordinates with cosine and sine. Other methods build on these,
 * setDegree() on setRadians() and truncate() on setLength().
 */
#include "ketrane/geom/Vector2D.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ketrane::geom {

using platform::make;

const platform::ClassRecord& Vector2D::staticClass() {
    static const auto& r = platform::ClassBuilder<Vector2D>("ketrane.geom::Vector2D")
                               .field("x", &Vector2D::x)
                               .field("y", &Vector2D::y)
                               .property("length", &Vector2D::length, &Vector2D::setLength)
                               .property("lengthSQ", &Vector2D::lengthSQ)
                               .property("radians", &Vector2D::radians, &Vector2D::setRadians)
                               .property("degree", &Vector2D::degree, &Vector2D::setDegree)
                               .property("perp", &Vector2D::perp)
                               .constructor([](const platform::Args& a) {
                                   return make<Vector2D>(a.get(0, 0.0), a.get(1, 0.0));
                               })
                               .build();
    return r;
}

namespace {
// Registered at start-up, so that a lookup by name finds the class before
// anything has made an instance.
[[maybe_unused]] const platform::ClassRecord& registered = Vector2D::staticClass();
}  // namespace

double Vector2D::angleBetween(const Vector2D& v1, const Vector2D& v2) {
    auto unit = [](const Vector2D& v) {
        // normalize() changes its vector in place, so it works on a copy and the arguments keep
        // their values. A zero vector counts as (1, 0) here: against (0, 2) the cosine is 0 and
        // the angle pi/2.
        auto copy = v.clone();
        if (!copy->isNormalized()) copy->normalize();
        return copy;
    };
    // Rounding can push the product of two unit vectors just past 1, where
    // the arc cosine has no value.
    const double cosine = std::clamp(unit(v1)->dotProd(*unit(v2)), -1.0, 1.0);
    return std::acos(cosine);
}

std::shared_ptr<Vector2D> Vector2D::clone() const { return make<Vector2D>(x, y); }

Vector2D& Vector2D::zero() {
    x = y = 0;
    return *this;
}

double Vector2D::length() const { return std::sqrt(lengthSQ()); }

void Vector2D::setLength(double value) {
    // atan2 of a negative zero is not 0, so ask for the zero vector first.
    const double angle = isZero() ? 0 : radians();
    // A negative value turns the vector round: (3, 4) set to -10 becomes about (-6, -8).
    x = std::cos(angle) * value;
    y = std::sin(angle) * value;
}

double Vector2D::radians() const { return std::atan2(y, x); }

void Vector2D::setRadians(double value) {
    // Must be read before x is overwritten, since it depends on both coordinates. A zero vector
    // has length 0 and stays zero at any finite angle.
    const double len = length();
    x = std::cos(value) * len;
    y = std::sin(value) * len;
}

double Vector2D::degree() const { return radians() / std::numbers::pi * 180; }

void Vector2D::setDegree(double value) { setRadians(value / 180 * std::numbers::pi); }

Vector2D& Vector2D::normalize() {
    // Dividing by a length of 0 would give NaN, so the zero vector gets a fixed direction instead.
    if (isZero()) {
        x = 1;
        return *this;
    }
    // Taken once, before x changes; asking again for y would divide by a different length.
    const double len = length();
    x /= len;
    y /= len;
    return *this;
}

Vector2D& Vector2D::truncate(double max) {
    // Rewrites the coordinates even when the vector is short enough, so they can shift by
    // rounding. (3, 4) cut to 2.5 becomes about (1.5, 2).
    setLength(std::min(max, length()));
    return *this;
}

Vector2D& Vector2D::reverse() {
    x = -x;
    y = -y;
    return *this;
}

std::shared_ptr<Vector2D> Vector2D::perp() const { return make<Vector2D>(-y, x); }

// perp() dotted with o, without making the perpendicular.
int32_t Vector2D::sign(const Vector2D& o) const { return crossProd(o) < 0 ? -1 : 1; }

double Vector2D::dist(const Vector2D& o) const { return std::sqrt(distSQ(o)); }

// Enough for comparing distances without a square root, if the limit is squared as well: within 5
// means a result of at most 25.
double Vector2D::distSQ(const Vector2D& o) const {
    const double dx = o.x - x, dy = o.y - y;
    return dx * dx + dy * dy;
}

std::shared_ptr<Vector2D> Vector2D::add(const Vector2D& o) const { return make<Vector2D>(x + o.x, y + o.y); }

std::shared_ptr<Vector2D> Vector2D::subtract(const Vector2D& o) const { return make<Vector2D>(x - o.x, y - o.y); }

std::shared_ptr<Vector2D> Vector2D::multiply(double value) const { return make<Vector2D>(x * value, y * value); }

// Division by 0 follows IEEE arithmetic and throws nothing: (1, 0) becomes (infinity, NaN).
std::shared_ptr<Vector2D> Vector2D::divide(double value) const { return make<Vector2D>(x / value, y / value); }

void Vector2D::draw(platform::Graphics& graphics, uint32_t color) const {
    graphics.lineStyle(0, color);
    graphics.moveTo(0, 0);
    graphics.lineTo(x, y);
}

std::string Vector2D::toString() const {
    return "[Vector2D (x:" + platform::numberToText(x) + ", y:" + platform::numberToText(y) + ")]";
}

}  // namespace ketrane::geom

/*
 * Checks a mutable 2D vector of doubles, from its arithmetic to its use by name and on a canvas.
 * Operations such as normalize and reverse change the vector and return it by reference, while
 * add, subtract and clone leave it alone and hand back another one. Length and angle are views of
 * x and y, so writing one recomputes both coordinates. The tests share no vectors; results that
 * pass through roots or trigonometry are mostly compared with a tolerance, simple ones exactly.
 */
#include "ketrane/geom/Vector2D.hpp"

#include <gtest/gtest.h>

#include "platform/pixels/BitmapData.hpp"
#include "platform/pixels/Matrix.hpp"
#include "platform/display/Shape.hpp"

#include <cmath>
#include <numbers>

#include "platform/core/Reflection.hpp"

namespace {

using ketrane::geom::Vector2D;
using platform::make;

constexpr double PI = std::numbers::pi;

std::shared_ptr<Vector2D> vec(double x, double y) { return make<Vector2D>(x, y); }

// The tolerance is absolute, which suits the small coordinates used here; a failure prints the
// whole vector.
void expectNear(const Vector2D& v, double x, double y) {
    EXPECT_NEAR(v.x, x, 1e-12) << v.toString();
    EXPECT_NEAR(v.y, y, 1e-12) << v.toString();
}

TEST(Vector2DInPlace, NormalizeTruncateReverseZeroReturnTheVectorItself) {
    auto v = vec(3, 4);
    EXPECT_EQ(&v->normalize(), v.get());
    expectNear(*v, 0.6, 0.8);
    // A zero vector has no direction to keep, so it becomes the unit vector at angle 0 instead of
    // dividing by zero.
    EXPECT_TRUE(vec(0, 0)->normalize().equals(*vec(1, 0)));

    // Length 10 is cut to 5, halving both coordinates. The vector of length 3 below is already
    // within the limit and is not stretched to it.
    auto t = vec(6, 8);
    EXPECT_EQ(&t->truncate(5), t.get());
    expectNear(*t, 3, 4);
    auto shortOne = vec(3, 0);
    shortOne->truncate(5);
    expectNear(*shortOne, 3, 0);

    auto r = vec(1, -2);
    EXPECT_TRUE(r->reverse().equals(*vec(-1, 2)));
    EXPECT_TRUE(r->zero().isZero());
}

TEST(Vector2DProperties, LengthAndAngleAreWritable) {
    auto v = vec(0, 0);
    // The zero vector counts as angle 0, so a length of 2 gives (2, 0). Turning it to 90 degrees
    // keeps that length, but the cosine is not exactly 0 in doubles, hence the tolerance.
    v->setLength(2);
    EXPECT_TRUE(v->equals(*vec(2, 0)));
    v->setDegree(90);
    expectNear(*v, 0, 2);
    EXPECT_DOUBLE_EQ(v->length(), 2);

    // A reversed zero vector holds negative zeros, whose atan2 is not 0; it
    // still counts as angle 0.
    auto negativeZero = vec(0, 0);
    // atan2 of two negative zeros is -π, which would send the vector to (-3, 0).
    negativeZero->reverse();
    negativeZero->setLength(3);
    expectNear(*negativeZero, 3, 0);

    auto w = vec(0, 5);
    EXPECT_DOUBLE_EQ(w->radians(), PI / 2);
    EXPECT_DOUBLE_EQ(w->degree(), 90);
    w->setRadians(PI);
    expectNear(*w, -5, 0);
    EXPECT_EQ(vec(3, 4)->lengthSQ(), 25);
    EXPECT_TRUE(vec(1, 0)->isNormalized());
    EXPECT_FALSE(vec(1, 1)->isNormalized());
}

TEST(Vector2DProducts, DotCrossPerpAndSign) {
    auto a = vec(2, 3), b = vec(4, -1);
    // The dot product is 2 × 4 + 3 × -1 = 5 and the cross product 2 × -1 - 3 × 4 = -14.
    EXPECT_EQ(a->dotProd(*b), 5);
    EXPECT_EQ(a->crossProd(*b), -14);
    EXPECT_TRUE(a->perp()->equals(*vec(-3, 2)));
    EXPECT_EQ(vec(1, 0)->sign(*vec(0, 1)), 1);
    EXPECT_EQ(vec(1, 0)->sign(*vec(0, -1)), -1);
    // Parallel vectors have a cross product of 0, yet the sign is 1: callers never get 0 for this
    // case.
    EXPECT_EQ(vec(1, 0)->sign(*vec(2, 0)), 1);
}

TEST(Vector2DAngleBetween, ArgumentsUnchangedResultInRange) {
    auto a = vec(1, 0), b = vec(0, 2);
    // The second vector has length 2, so it must be normalised for the angle, but on a copy: the
    // next line checks that the argument kept its length.
    EXPECT_DOUBLE_EQ(Vector2D::angleBetween(*a, *b), PI / 2);
    EXPECT_TRUE(b->equals(*vec(0, 2)));
    EXPECT_DOUBLE_EQ(Vector2D::angleBetween(*vec(2, 0), *vec(-3, 0)), PI);
    // Normalised, (19, 29) dotted with itself comes out a little above 1.
    auto c = vec(19, 29);
    // acos of a value above 1 is NaN, so the product has to be limited to 1 to reach exactly 0.
    EXPECT_EQ(Vector2D::angleBetween(*c, *c), 0);
}

TEST(Vector2DArithmetic, ReturnsNewVectors) {
    auto a = vec(1, 2), b = vec(3, 5);
    auto sum = a->add(*b);
    EXPECT_NE(sum.get(), a.get());
    EXPECT_TRUE(sum->equals(*vec(4, 7)));
    EXPECT_TRUE(a->subtract(*b)->equals(*vec(-2, -3)));
    EXPECT_TRUE(a->multiply(3)->equals(*vec(3, 6)));
    EXPECT_TRUE(b->divide(2)->equals(*vec(1.5, 2.5)));
    EXPECT_TRUE(a->equals(*vec(1, 2)));

    // Division by zero does not throw but follows floating point rules: 1 / 0 is infinite and 0 /
    // 0 is NaN.
    auto byZero = vec(1, 0)->divide(0);
    EXPECT_TRUE(std::isinf(byZero->x));
    EXPECT_TRUE(std::isnan(byZero->y));

    EXPECT_EQ(a->distSQ(*b), 13);
    EXPECT_DOUBLE_EQ(a->dist(*b), std::sqrt(13.0));
    auto copy = a->clone();
    EXPECT_NE(copy.get(), a.get());
    EXPECT_TRUE(copy->equals(*a));
}

TEST(Vector2DText, ShortestNumberForms) {
    EXPECT_EQ(vec(1, 0.5)->toString(), "[Vector2D (x:1, y:0.5)]");
    EXPECT_EQ(vec(-3, 1e21)->toString(), "[Vector2D (x:-3, y:1e+21)]");
}

TEST(Vector2DReflection, PropertiesByName) {
    const auto* cls = platform::classByName("ketrane.geom::Vector2D");
    // Looking up the name gives the very class object that staticClass returns, so classes can be
    // compared by address.
    ASSERT_EQ(cls, &Vector2D::staticClass());
    EXPECT_FALSE(cls->isOpen());
    const std::array<platform::Value, 2> args{3, 4};
    platform::Value v = cls->construct(args);
    EXPECT_EQ(platform::getProperty(v, "length").toNumber(), 5);
    // Writing by name runs the same scaling as setLength: (3, 4) becomes (6, 8). Degree 0 then
    // lays it along the x axis.
    platform::setProperty(v, "length", 10);
    EXPECT_NEAR(platform::getProperty(v, "x").toNumber(), 6, 1e-12);
    platform::setProperty(v, "degree", 0);
    EXPECT_NEAR(platform::getProperty(v, "y").toNumber(), 0, 1e-12);
    EXPECT_NEAR(platform::getProperty(v, "radians").toNumber(), 0, 1e-12);
    // The class is not open, so an unknown property is an error instead of being added.
    EXPECT_THROW(platform::setProperty(v, "extra", 1), platform::ReferenceError);
    EXPECT_EQ(platform::qualifiedClassName(v), "ketrane.geom::Vector2D");
}

TEST(Vector2D, DrawsAHairlineFromTheOrigin) {
    auto shape = platform::make<platform::Shape>();
    Vector2D(10, 0).draw(*shape->graphics(), 0xFF0000);
    platform::BitmapData canvas(12, 3, true, 0);
    // Row 1 spans y 1 to 2, so a line one pixel wide centred on 1.5 fills just that row. At a
    // whole number it would straddle two rows.
    platform::Matrix down(1, 0, 0, 1, 0, 1.5);  // the line along the middle row's centre
    canvas.draw(*shape, &down);
    // Colour and alpha are checked apart, because smoothing of edges may leave the line less than
    // opaque.
    EXPECT_EQ(canvas.getPixel32(5, 1) & 0x00FFFFFF, 0xFF0000u);
    EXPECT_GT(canvas.getPixel32(5, 1) >> 24, 0x80u);
    EXPECT_EQ(canvas.getPixel32(11, 1) >> 24, 0u) << "nothing past the end";
    EXPECT_EQ(canvas.getPixel32(5, 0) >> 24 , 0u) << "one pixel wide";
}

}  // namespace

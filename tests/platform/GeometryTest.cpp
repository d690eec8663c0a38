/*
 * Checks points and rectangles through their text form, through construction from class records
 * looked up by name, and through reading and writing properties by name. The last two go through
 * the generic Value type, so they also cover the conversions between it and the typed objects.
 */
#include "platform/pixels/Geometry.hpp"

#include <gtest/gtest.h>

#include <array>

namespace {

using platform::Value;

TEST(Geometry, TextForms) {
    EXPECT_EQ(platform::Point(1, 2).toString(), "(x=1, y=2)");
    EXPECT_EQ(platform::Point(-0.5).toString(), "(x=-0.5, y=0)");
    EXPECT_EQ(platform::Rectangle(0, 0, 10, 10).toString(), "(x=0, y=0, w=10, h=10)");
    EXPECT_EQ(Value(platform::make<platform::Point>(3, 4)).toString(), "(x=3, y=4)");
}

TEST(Geometry, ClassRecordsConstructWithDefaults) {
    const auto* point = platform::classByName("platform::Point");
    ASSERT_EQ(point, &platform::Point::staticClass());
    // Fewer arguments than fields: those left out become 0, here y and below the height.
    const std::array<Value, 1> one{7};
    EXPECT_EQ(point->construct(one).toString(), "(x=7, y=0)");

    const auto* rect = platform::classByName("platform::Rectangle");
    ASSERT_EQ(rect, &platform::Rectangle::staticClass());
    const std::array<Value, 3> three{1, 2, 3};
    Value r = rect->construct(three);
    EXPECT_EQ(r.toString(), "(x=1, y=2, w=3, h=0)");
    EXPECT_EQ(platform::qualifiedClassName(r), "platform::Rectangle");
}

TEST(Geometry, PropertiesReadAndWriteByName) {
    Value r = platform::make<platform::Rectangle>();
    for (const char* name : {"x", "y", "width", "height"}) {
        EXPECT_TRUE(platform::hasProperty(r, name)) << name;
        platform::setProperty(r, name, 4.5);
        EXPECT_EQ(platform::getProperty(r, name).toNumber(), 4.5) << name;
    }
    EXPECT_FALSE(platform::hasProperty(r, "z"));
    // Writing an unknown name throws instead of adding a property.
    EXPECT_THROW(platform::setProperty(r, "z", 1), platform::ReferenceError);

    Value p = platform::make<platform::Point>(1, 1);
    // The text "9" is converted to a number on its way into the field.
    platform::setProperty(p, "y", "9");
    EXPECT_EQ(p.as<platform::Point>()->y, 9);
}

}  // namespace

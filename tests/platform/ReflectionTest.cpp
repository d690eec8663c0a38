/*
 * Checks the run-time class records: naming, lookup, property access, construction and calls by
 * name. Objects are wrapped in Value, changed through property names, and then mostly checked on
 * the typed object behind the Value. Point, Tagged and Counter come from TestClasses.hpp; Tagged
 * is open and derives from Point, which is sealed, so the two show both ways of treating an
 * undeclared name.
 */
#include <gtest/gtest.h>

#include "TestClasses.hpp"
#include "platform/core/Callback.hpp"
#include "platform/core/Containers.hpp"
#include "platform/core/Reflection.hpp"

using namespace platform;
using testing_classes::Counter;
using testing_classes::Point;
using testing_classes::Tagged;

namespace {

TEST(Reflection, QualifiedNamesOfClassesAndBuiltins) {
    Point::staticClass();
    Tagged::staticClass();
    // The number rows differ by type and range: int 1 is "int", while the double 3e9, beyond the
    // int limit of 2147483647, stays "Number".
    struct {
        Value value;
        const char* name;
    } cases[] = {
        {Value(make<Point>()), "a.b::Point"},
        {Value(make<Tagged>()), "Tagged"},
        {Value(1), "int"},
        {Value(1.5), "Number"},
        {Value(3e9), "Number"},
        {Value(uint32_t{3}), "uint"},
        {Value("s"), "String"},
        {Value(true), "Boolean"},
        {Value(makeArray()), "Array"},
        {Value(makeObject()), "Object"},
        {Value(makeVector(ElementType::Real)), "Vector.<Number>"},
        {Value(Null{}), "null"},
        {Value(), "void"},
    };
    for (const auto& c : cases) EXPECT_EQ(qualifiedClassName(c.value), c.name);
    EXPECT_EQ(Point::staticClass().packageName(), "a.b");
    EXPECT_EQ(Point::staticClass().shortName(), "Point");
    EXPECT_EQ(Tagged::staticClass().packageName(), "");
}

TEST(Reflection, LooksClassesUpByQualifiedName) {
    // Asking for the record first keeps the lookup below independent of which tests ran earlier.
    Point::staticClass();
    EXPECT_EQ(classByName("a.b::Point"), &Point::staticClass());
    EXPECT_EQ(classByName("Array"), &builtin::arrayClass());
    EXPECT_EQ(classByName("Vector.<int>"), &builtin::vectorClass(ElementType::Int));
    // The package and the double colon are both part of the key, and a miss gives nullptr rather
    // than an error.
    EXPECT_EQ(classByName("Point"), nullptr);
    EXPECT_EQ(classByName("a.b.Point"), nullptr);
}

TEST(Reflection, PropertiesThroughTheClassAndItsBase) {
    auto t = make<Tagged>();
    Value v(t);
    setProperty(v, "x", 3);       // declared on the base
    setProperty(v, "tag", "hi");  // declared here
    setProperty(v, "scale", 2);   // through the setter
    EXPECT_EQ(t->x, 3);
    EXPECT_EQ(t->tag, "hi");
    EXPECT_EQ(t->scale(), 2);
    // One write shows that setProperty ran the setter exactly once and did not store the value
    // past it.
    EXPECT_EQ(t->scaleWrites, 1);
    EXPECT_EQ(getProperty(v, "length").asNumber(), 9);
    EXPECT_TRUE(Tagged::staticClass().isA(Point::staticClass()));
    EXPECT_FALSE(Point::staticClass().isA(Tagged::staticClass()));
}

TEST(Reflection, ReadOnlyAndUnknownPropertiesRaise) {
    Value p(make<Point>());
    EXPECT_THROW(setProperty(p, "length", 1), ReferenceError);
    EXPECT_THROW(setProperty(p, "colour", 1), ReferenceError);  // a sealed class
    EXPECT_FALSE(hasProperty(p, "colour"));
    // Reading an unknown name gives undefined, although writing the same name raises.
    EXPECT_TRUE(getProperty(p, "colour").isUndefined());
}

TEST(Reflection, OpenClassesTakeExtraEntriesWhichAloneAreEnumerated) {
    Value t(make<Tagged>());
    setProperty(t, "extra", 5);
    EXPECT_TRUE(hasProperty(t, "extra"));
    EXPECT_EQ(getProperty(t, "extra").asNumber(), 5);
    auto entries = entriesOf(t);
    // The declared x, tag and scale are not listed, so one entry is left.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, "extra");
}

TEST(Reflection, ConfigurationAssignsWritablePropertiesOnly) {
    auto p = make<Point>();
    // The read-only "length" and the undeclared "foo" would raise in setProperty; here they are
    // passed over and x and scale are still assigned.
    applyConfig(Value(p), Value(makeObject({{"x", 5}, {"length", 99}, {"foo", 1}, {"scale", 4}})));
    EXPECT_EQ(p->x, 5);
    EXPECT_EQ(p->scale(), 4);
    EXPECT_EQ(p->scaleWrites, 1);
    EXPECT_EQ(p->length(), 25);  // the read-only key did not reach it
    applyConfig(Value(p), Value(Null{}));
    EXPECT_EQ(p->x, 5);
}

TEST(Reflection, ConstructsFromZeroToTenArguments) {
    const ClassRecord& cls = Counter::staticClass();
    for (size_t n = 0; n <= 10; ++n) {
        std::vector<Value> args(n, Value(1));
        EXPECT_EQ(cls.construct(args).as<Counter>()->arguments, n);
    }
    // Ten arguments are the limit, so one more must raise instead of being dropped.
    std::vector<Value> eleven(11, Value(1));
    EXPECT_THROW(cls.construct(eleven), ArgumentError);
    Value p = Point::staticClass().construct(std::vector<Value>{Value(2), Value(3)});
    EXPECT_EQ(p.as<Point>()->y, 3);
}

TEST(Reflection, MakeRunsTheConstructionHooks) {
    EXPECT_EQ(make<Tagged>()->hooks, 1);
    EXPECT_EQ(Tagged::staticClass().construct().as<Tagged>()->hooks, 1);
}

TEST(Reflection, ArraysExposeIndicesLengthAndExtras) {
    Value a(makeArray({"a", "b"}));
    EXPECT_EQ(getProperty(a, "1").asText(), "b");
    EXPECT_EQ(getProperty(a, "length").asNumber(), 2);
    setProperty(a, "name", "x");
    // Two indices and the added name make three; length can be read but is not an entry.
    EXPECT_EQ(entriesOf(a).size(), 3u);
    setProperty(a, "length", 1);
    EXPECT_FALSE(hasProperty(a, "1"));
}

TEST(Reflection, CallsMethodsByName) {
    Value o(makeObject({{"f", Value(makeFunction(Callback::lambda([](double x) { return x * 2; })))}}));
    Value args[] = {Value(4)};
    EXPECT_EQ(callMethod(o, "f", args).asNumber(), 8);
    // A missing method raises, unlike a missing property, which reads as undefined.
    EXPECT_THROW(callMethod(o, "g"), TypeError);
}

}  // namespace

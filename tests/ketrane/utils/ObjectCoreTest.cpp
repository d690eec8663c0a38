#include <gtest/gtest.h>

#include "DebugCapture.hpp"

#include <string>
#include <vector>

#include "ketrane/utils/ObjectCore.hpp"
#include "platform/core/Debug.hpp"
#include "platform/pixels/Geometry.hpp"

using namespace platform;
using ketrane::utils::objToCode;
using ketrane::utils::ObjectCore;

namespace {

// A class in the package a.b, and a subclass, for the class-name helpers.
class Spot : public Reflected {
    PLATFORM_REFLECTED(Spot)
public:
    double x = 0;
    std::string label;
    double twice() const { return 2 * x; }
};
class SubSpot : public Spot {
    PLATFORM_REFLECTED(SubSpot)
};

// The record is built once, on the first call, and the same reference is handed out afterwards.
// "twice" is registered with a getter alone, which makes it the read-only property that the
// setData test needs.
const ClassRecord& Spot::staticClass() {
    static const auto& r =
        ClassBuilder<Spot>("a.b::Spot")
                                 .field("x", &Spot::x)
                                 .field("label", &Spot::label)
                                 .property("twice", &Spot::twice)
                                 .defaultConstructor()
                                 .build();
    return r;
}
const ClassRecord& SubSpot::staticClass() {
    static const auto& r = ClassBuilder<SubSpot>("a.b::SubSpot").base<Spot>().defaultConstructor().build();
    return r;
}

TEST(ObjectCore, GetValueFollowsDottedPaths) {
    Value answer(makeObject({{"status", "success"}, {"a", Value(makeObject({{"c", 1}}))}, {"n", Null{}}}));
    EXPECT_EQ(ObjectCore::getValue(answer, "status").asText(), "success");
    EXPECT_EQ(ObjectCore::getValue(answer, "a.c").asNumber(), 1);
    // A missing key gives null rather than an error; so does stepping on from a null, and so does
    // the empty segment between two dots.
    EXPECT_TRUE(ObjectCore::getValue(answer, "a.b").isNull());
    EXPECT_TRUE(ObjectCore::getValue(answer, "n.b").isNull());
    EXPECT_TRUE(ObjectCore::getValue(answer, "a..c").isNull());
    EXPECT_TRUE(ObjectCore::getValue(Value(Null{}), "status").isNull());
    EXPECT_EQ(ObjectCore::getValue(Value(make<Rectangle>(1, 2, 3, 4)), "width").asNumber(), 3);
}

TEST(ObjectCore, ConcatObjectsLetsLaterNullsRemove) {
    auto r = ObjectCore::concatObjects({Value(makeObject({{"a", 1}, {"b", 2}})),
                                        Value(makeObject({{"b", Null{}}, {"c", 3}}))});
    // "b" is 2 in the first object and null in the second, so it drops out of the merged result
    // altogether instead of staying as a key holding null.
    EXPECT_EQ(r->keys(), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(r->get("c").asNumber(), 3);
}

TEST(ObjectCore, SetDataSkipsUnknownAndFailingEntries) {
    auto rect = make<Rectangle>();
    ObjectCore::setData(Value(rect), Value(makeObject({{"x", 5}, {"foo", 1}})));
    EXPECT_EQ(rect->x, 5);
    EXPECT_FALSE(hasProperty(Value(rect), "foo"));

    auto target = makeObject({{"a", 1}});
    // A plain object could take a new key, yet "b" is not added: setData writes only to what the
    // target already has.
    ObjectCore::setData(Value(target), Value(makeObject({{"a", 2}, {"b", 3}})));
    EXPECT_EQ(target->get("a").asNumber(), 2);
    EXPECT_FALSE(target->has("b"));

    // A read-only property: setData skips it and goes on, setParams raises.
    Value spot(make<Spot>());
    // "twice" stands before "x" so that x becoming 3 shows the loop went on after the failed
    // write.
    ObjectCore::setData(spot, Value(makeObject({{"twice", 9}, {"x", 3}})));
    EXPECT_EQ(spot.as<Spot>()->x, 3);
    // The source comes first and the target second here, the reverse of setData.
    EXPECT_THROW(ObjectCore::setParams(Value(makeObject({{"twice", 9}})), spot), ReferenceError);
}

TEST(ObjectCore, ClassNamesOfAnInstance) {
    Value spot(make<Spot>());
    // The "::" of the registered name comes back as a dot.
    EXPECT_EQ(ObjectCore::getClassPath(spot), "a.b.Spot");
    EXPECT_EQ(ObjectCore::getPackage(spot), "a.b");
    EXPECT_EQ(ObjectCore::getClassName(spot), "a.b.Spot");
    EXPECT_EQ(ObjectCore::getClassName(spot, true), "Spot");
    EXPECT_EQ(ObjectCore::getPackage(Value(1.5)), "Number");
    EXPECT_TRUE(ObjectCore::isExtended(spot, Spot::staticClass()));
    // Only the exact class matches: a SubSpot is refused although it derives from Spot, so this
    // cannot replace an is-a test.
    EXPECT_FALSE(ObjectCore::isExtended(Value(make<SubSpot>()), Spot::staticClass()));
}

TEST(ObjectCore, CloneIsADistinctCopyOfTheSameClass) {
    auto spot = make<Spot>();
    spot->x = 4;
    spot->label = "s";
    auto copy = ObjectCore::clone(Value(spot)).as<Spot>();
    // Fatal on failure, because the lines below dereference the copy.
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, spot);
    EXPECT_EQ(copy->x, 4);
    EXPECT_EQ(copy->label, "s");
    EXPECT_TRUE(ObjectCore::clone(Value(Null{})).isNull());
    EXPECT_TRUE(ObjectCore::clone(Value()).isNull());
}

TEST(ObjectCore, ContentEqualityIsLooseAndShallow) {
    Value a(makeObject({{"a", 1}}));
    // The number 1 and the text "1" match, but an extra key on either object's side would break
    // equality, as "b" does next.
    EXPECT_TRUE(ObjectCore::isContentEqual(a, Value(makeObject({{"a", "1"}}))));
    EXPECT_FALSE(ObjectCore::isContentEqual(a, Value(makeObject({{"a", 1}, {"b", 2}}))));
    EXPECT_TRUE(ObjectCore::isContentEqual(Value(Null{}), Value(makeObject())));
    // The two inner objects are both empty but distinct, and nested objects are not compared by
    // their content.
    EXPECT_FALSE(ObjectCore::isContentEqual(Value(makeObject({{"o", Value(makeObject())}})),
                                            Value(makeObject({{"o", Value(makeObject())}}))));
}

TEST(ObjectCore, SimpleValues) {
    for (const Value& v : {Value(1), Value("t"), Value(false), Value(Date{}), Value(makeArray())})
        EXPECT_TRUE(ObjectCore::isSimple(v)) << v.toString();
    for (const Value& v : {Value(), Value(Null{}), Value(makeObject()), Value(make<Spot>())})
        EXPECT_FALSE(ObjectCore::isSimple(v)) << v.toString();
}

class DebugOutput : public ::testing::Test {
protected:
    // Must stay above the reference below, since members are initialised in the order they are
    // declared.
    test_support::DebugCapture debug;
    std::vector<std::string>& lines = debug.lines;
};

TEST_F(DebugOutput, ObjToCodeRendersEachKind) {
    Value obj(makeObject({{"a", Value(makeArray({1, "x"}))}}));
    // The carriage return belongs to the array, which ends with one even when nested, so it lands
    // before the closing brace.
    EXPECT_EQ(objToCode(obj), "{a:[1,\"x\"]\r}");
    EXPECT_EQ(objToCode(Value(makeVector(ElementType::Int, {1, 2}))), "Vector.<int>([1,2])\r");
    // A null element renders as nothing but keeps its commas, so the positions of its neighbours
    // survive.
    EXPECT_EQ(objToCode(Value(makeArray({1, Null{}, 2}))), "[1,,2]\r");
    Value spot(make<Spot>());
    spot.asInstance();  // sealed: no entries to render
    EXPECT_EQ(objToCode(spot), "Spot()");
    EXPECT_EQ(objToCode(Value(Null{})), "");
    setDebugging(false);
    // The same object rendered in full above, so the empty text comes from the switch alone.
    EXPECT_EQ(objToCode(obj), "");
}

TEST_F(DebugOutput, PrintAndTracePropsGoThroughTheDebugLine) {
    ObjectCore::printObjToCode(Value(makeObject({{"k", true}})));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[ObjectCore::printObjToCode] {k:true}");
    lines.clear();
    ObjectCore::traceProps(Value(makeObject({{"k", 2}})));
    EXPECT_EQ(lines, (std::vector<std::string>{"[ObjectCore::traceProps] Object", "k : String = 2"}));
    lines.clear();
    setDebugging(false);
    ObjectCore::traceProps(Value(makeObject({{"k", 2}})));
    EXPECT_TRUE(lines.empty());
}

}  // namespace

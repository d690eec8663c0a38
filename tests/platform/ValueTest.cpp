/*
 * Pins down how the dynamic Value type compares, prints and converts, and how the containers it
 * holds behave. Several tests walk a table of inputs and expected results, streaming a label into
 * the failure message so that the failing row can be told apart. Containers come from factory
 * functions and are then wrapped in a Value, so equality and copying are tested on shared
 * references, not on contents.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Callback.hpp"
#include "platform/core/Containers.hpp"
#include "platform/core/Value.hpp"

using namespace platform;

namespace {

struct EqualityCase {
    const char* name;
    Value a;
    Value b;
    bool strict;
    bool loose;
};

// Rows that expect identity reuse arr or obj on both sides, while the rows with distinct
// containers call the factory twice, so equal contents alone are not enough. An array can still
// loosely equal a text, as [1, 2] does "1,2".
std::vector<EqualityCase> equalityCases() {
    auto arr = makeArray({1, 2});
    auto obj = makeObject();
    return {
        {"int and real of one value", Value(1), Value(1.0), true, true},
        {"int and uint", Value(int32_t{7}), Value(uint32_t{7}), true, true},
        {"NaN never equals itself", Value(std::nan("")), Value(std::nan("")), false, false},
        {"number and its text", Value(1), Value("1"), false, true},
        {"number and padded text", Value(1), Value(" 1 "), false, true},
        {"empty text is zero", Value(""), Value(0), false, true},
        {"true is one", Value(true), Value(1), false, true},
        {"false is zero text", Value(false), Value("0"), false, true},
        {"true is not two", Value(true), Value(2), false, false},
        {"null and absent", Value(Null{}), Value(), false, true},
        {"null and zero", Value(Null{}), Value(0), false, false},
        {"absent and absent", Value(), Value(), true, true},
        {"null and null", Value(Null{}), Value(Null{}), true, true},
        {"texts by content", Value("ab"), Value(std::string("ab")), true, true},
        {"different texts", Value("a"), Value("b"), false, false},
        {"non-numeric text and NaN", Value("x"), Value(std::nan("")), false, false},
        {"same array", Value(arr), Value(arr), true, true},
        {"equal but distinct arrays", Value(makeArray({1, 2})), Value(makeArray({1, 2})), false, false},
        {"same object", Value(obj), Value(obj), true, true},
        {"distinct empty objects", Value(makeObject()), Value(makeObject()), false, false},
        {"array and its text form", Value(makeArray({1, 2})), Value("1,2"), false, true},
        {"dates by time", Value(Date{5}), Value(Date{5}), true, true},
    };
}

TEST(ValueEquality, StrictAndLooseFollowTheRuntimeRules) {
    for (const auto& c : equalityCases()) {
        EXPECT_EQ(strictEquals(c.a, c.b), c.strict) << c.name;
        EXPECT_EQ(strictEquals(c.b, c.a), c.strict) << c.name << " (reversed)";
        EXPECT_EQ(looseEquals(c.a, c.b), c.loose) << c.name;
        EXPECT_EQ(looseEquals(c.b, c.a), c.loose) << c.name << " (reversed)";
    }
}

TEST(ValueEquality, FunctionsOfTheSameMethodAndObjectAreEqual) {
    struct Target {
        void hit() {}
        void miss() {}
    };
    auto t = std::make_shared<Target>();
    // f1 and f2 come from separate bind and makeFunction calls yet must be equal: object and
    // method both count, as g shows by sharing only the object.
    Value f1(makeFunction(Callback::bind(t, &Target::hit)));
    Value f2(makeFunction(Callback::bind(t, &Target::hit)));
    Value g(makeFunction(Callback::bind(t, &Target::miss)));
    EXPECT_TRUE(strictEquals(f1, f2));
    EXPECT_FALSE(strictEquals(f1, g));
}

// The rows sit on both sides of the switch to exponent form: 0.000001 stays plain but 1e-7 does
// not, and 123456789012345680000 stays plain but 1e21 does not. Negative zero loses its sign, and
// 0.1 + 0.2 needs 17 digits to read back as the same double.
TEST(ValueText, NumbersInShortestRoundTripForm) {
    struct {
        double d;
        const char* text;
    } cases[] = {
        {10, "10"},          {76.5, "76.5"},          {0.1 + 0.2, "0.30000000000000004"},
        {-0.0, "0"},         {1e21, "1e+21"},         {123456789012345680000.0, "123456789012345680000"},
        {1e-7, "1e-7"},      {0.000001, "0.000001"},  {1.5e-9, "1.5e-9"},
        {-2.25, "-2.25"},    {INFINITY, "Infinity"},  {-INFINITY, "-Infinity"},
        {std::nan(""), "NaN"}, {4294967296.0, "4294967296"}, {5e-324, "5e-324"},
    };
    for (const auto& c : cases) EXPECT_EQ(numberToText(c.d), c.text) << c.text;
}

TEST(ValueText, TextFormsOfEachKind) {
    EXPECT_EQ(Value().toString(), "undefined");
    EXPECT_EQ(Value(Null{}).toString(), "null");
    EXPECT_EQ(Value(true).toString(), "true");
    EXPECT_EQ(Value(int32_t{-3}).toString(), "-3");
    EXPECT_EQ(Value(uint32_t{4000000000u}).toString(), "4000000000");
    // Null and the absent value print as words on their own but as empty text inside an array,
    // hence the three commas in a row.
    EXPECT_EQ(Value(makeArray({1, "x", Null{}, Value(), 2.5})).toString(), "1,x,,,2.5");
    EXPECT_EQ(Value(makeArray({makeArray({1, 2}), 3})).toString(), "1,2,3");
    EXPECT_EQ(Value(makeObject()).toString(), "[object Object]");
    EXPECT_EQ(Value(Date{0}).toString(), "1970-01-01T00:00:00.000Z");
}

TEST(ValueConversion, TextToNumber) {
    struct {
        const char* text;
        double number;
    } cases[] = {{"", 0}, {"  12 ", 12}, {"-3.5", -3.5}, {"1e3", 1000}, {".5", 0.5}, {"0x1F", 31}, {"+7", 7},
                 {"-Infinity", -INFINITY}};
    for (const auto& c : cases) EXPECT_EQ(Value(c.text).toNumber(), c.number) << c.text;
    // NaN is unequal to itself, so these rows need isnan where the table above can use EXPECT_EQ.
    for (const char* bad : {"1a", "abc", "1e", ".", "--1", "0x", "1 2"})
        EXPECT_TRUE(std::isnan(Value(bad).toNumber())) << bad;
}

// 2147483648 is 2^31, one above the int32 maximum, so taking away 2^32 gives -2^31. Fractions are
// cut toward zero, and NaN and infinity give 0.
TEST(ValueConversion, IntegersWrapModulo2To32) {
    EXPECT_EQ(toInt32(4294967297.0), 1);
    EXPECT_EQ(toInt32(2147483648.0), -2147483648);
    EXPECT_EQ(toInt32(-1.9), -1);
    EXPECT_EQ(toUInt32(-1), 4294967295u);
    EXPECT_EQ(toInt32(std::nan("")), 0);
    EXPECT_EQ(toUInt32(INFINITY), 0u);
}

TEST(ValueConversion, Truthiness) {
    for (const Value& falsy : {Value(), Value(Null{}), Value(false), Value(0), Value(std::nan("")), Value("")})
        EXPECT_FALSE(falsy.toBoolean()) << falsy.toString();
    // The text "0" is truthy although it loosely equals false, and empty containers are truthy
    // too.
    for (const Value& truthy : {Value(true), Value(-1), Value("0"), Value(makeArray()), Value(makeObject())})
        EXPECT_TRUE(truthy.toBoolean()) << truthy.toString();
}

TEST(ValueReferences, CopiesShareTheContainer) {
    Value a(makeArray({1}));
    Value b = a;
    b.asArray()->push(2);
    EXPECT_EQ(a.asArray()->length(), 2u);
    EXPECT_THROW(a.asObject(), TypeError);
}

TEST(TypedVector, ConvertsWritesToItsElementType) {
    // Elements are converted, not rejected: 1.9 and -2.5 are cut toward zero, "7" is parsed, and
    // -1 wraps to 2^32 - 1 in the unsigned vector.
    auto ints = makeVector(ElementType::Int, {1.9, "7", -2.5});
    EXPECT_EQ(Value(ints).toString(), "1,7,-2");
    auto uints = makeVector(ElementType::UInt, {-1});
    EXPECT_EQ(uints->get(0).toUInt32(), 4294967295u);
    auto reals = makeVector(ElementType::Real, {"x"});
    EXPECT_TRUE(std::isnan(reals->get(0).asNumber()));
    EXPECT_EQ(ints->className(), "Vector.<int>");
    // With length 3, index 3 can't be read but can be written below, while index 5 would leave a
    // gap and throws.
    EXPECT_THROW(ints->get(3), RangeError);
    EXPECT_THROW(ints->set(5, 1), RangeError);
    ints->set(3, 9);  // at the length: appends
    EXPECT_EQ(ints->length(), 4u);
}

}  // namespace

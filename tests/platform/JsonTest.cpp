/*
 * Checks toJson and parseJson in both directions: the exact text written for each kind of value,
 * and the values read back from text. Results are compared as whole strings, so key order and the
 * absence of spaces are part of what is fixed here. Cycles, excessive depth and malformed text are
 * expected to raise Error. The containers are shared by reference, so a test that builds a cycle
 * has to break it again before it ends.
 */
#include "platform/core/Json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "TestClasses.hpp"
#include "platform/core/Callback.hpp"
#include "platform/core/Containers.hpp"
#include "platform/core/Errors.hpp"
#include "platform/core/Reflection.hpp"

using namespace platform;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

struct WriteCase {
    const char* what;
    Value value;
    std::string json;
};

TEST(JsonWrite, WritesEachKindCompactly) {
    // JSON has no NaN or infinity, so both become null. A whole real loses its fraction part: 3.0
    // is written as 3, just like an integer.
    const WriteCase cases[] = {
        {"null", Null{}, "null"},
        {"absent at the top", Value(), "null"},
        {"true", true, "true"},
        {"int", int32_t{-7}, "-7"},
        {"uint", uint32_t{4000000000u}, "4000000000"},
        {"whole real", 3.0, "3"},
        {"negative zero", -0.0, "0"},
        {"fraction", 0.1, "0.1"},
        {"large real", 1e21, "1e+21"},
        {"NaN", NaN, "null"},
        {"infinity", -Inf, "null"},
        {"text with escapes", "a\"b\\c\n", R"("a\"b\\c\n")"},
        {"UTF-8 text", "洞穴人", "\"洞穴人\""},
        {"date", Date{1700000000123.0}, R"({"$date":1700000000123})"},
        {"invalid date", Date{NaN}, R"({"$date":null})"},
        {"class", &builtin::objectClass(), "null"},
        {"empty object", makeObject(), "{}"},
        {"empty array", makeArray(), "[]"},
        {"typed vector", makeVector(ElementType::Int, {1, 2}), "[1,2]"},
    };
    // The label is streamed because every row fails on the same source line.
    for (const auto& c : cases) EXPECT_EQ(toJson(c.value), c.json) << c.what;
}

TEST(JsonWrite, ObjectsKeepOrderAndSkipAbsentEntriesArraysWriteNull) {
    // An absent value drops its entry from an object, while an explicit Null is written. In an
    // array it must still fill its slot, or 2 would move from index 1 to index 0.
    auto object = makeObject({{"z", 1}, {"gone", Value()}, {"a", Null{}}, {"m", makeArray({Value(), 2})}});
    EXPECT_EQ(toJson(object), R"({"z":1,"a":null,"m":[null,2]})");
}

TEST(JsonWrite, FunctionsBecomeNull) {
    auto function = makeFunction(Callback::lambda([] {}));
    EXPECT_EQ(toJson(makeArray({Value(function)})), "[null]");
    EXPECT_EQ(toJson(makeObject({{"f", Value(function)}})), R"({"f":null})");
}

TEST(JsonWrite, InstancesWritePropertiesThenExtras) {
    auto tagged = make<testing_classes::Tagged>();
    tagged->x = 1;
    tagged->y = 2;
    tagged->tag = "t";
    tagged->extras()->set("more", true);
    // The test never sets scale or length, yet both are written, between the fields it does set.
    // The entry added through extras() comes last.
    EXPECT_EQ(toJson(tagged), R"({"x":1,"y":2,"scale":1,"length":5,"tag":"t","more":true})");
}

TEST(JsonWrite, ValueThatContainsItselfIsRefused) {
    auto object = makeObject();
    // The cycle runs through two containers, object to array and back, so comparing a value with
    // its direct parent would not find it.
    auto array = makeArray({Value(object)});
    object->set("loop", array);
    EXPECT_THROW(toJson(object), Error);
    object->remove("loop");  // break the cycle so both can be freed

    auto tagged = make<testing_classes::Tagged>();
    // The same refusal when the loop goes through a field of a class instance.
    tagged->payload = Value(tagged);
    EXPECT_THROW(toJson(tagged), Error);
    tagged->payload = Value();
}

TEST(JsonWrite, SharedValueWithoutCycleIsWrittenTwice) {
    // Only a value nested in itself is refused. The same array twice side by side is finite and
    // has to be written in full each time.
    auto shared = makeArray({1});
    EXPECT_EQ(toJson(makeArray({Value(shared), Value(shared)})), "[[1],[1]]");
}

TEST(JsonWrite, TooDeepNestingIsRefused) {
    auto top = makeArray();
    auto current = top;
    // The loop hangs MAX_JSON_DEPTH arrays below top, which makes MAX_JSON_DEPTH + 1 levels.
    for (size_t i = 0; i < MAX_JSON_DEPTH; ++i) {
        auto next = makeArray();
        current->push(next);
        current = next;
    }
    EXPECT_THROW(toJson(top), Error);
}

TEST(JsonRead, ReadsEachKind) {
    EXPECT_TRUE(parseJson("null").isNull());
    EXPECT_EQ(parseJson(" true ").asBoolean(), true);
    EXPECT_EQ(parseJson("\"\\u6d1e\"").asText(), "洞");
    // Whole numbers also read as Real. The last one is 2^64 - 1, which a double cannot hold
    // exactly, so the expected value is rounded by std::stod too.
    for (const char* number : {"42", "-3", "1.5e3", "18446744073709551615"}) {
        Value v = parseJson(number);
        EXPECT_EQ(v.kind(), Kind::Real) << number;
        EXPECT_EQ(v.asNumber(), std::stod(number)) << number;
    }
}

TEST(JsonRead, ObjectsKeepTheTextsKeyOrder) {
    Value v = parseJson(R"({"zeta":1,"alpha":{"b":2,"a":[true,null]},"mid":"x"})");
    ASSERT_TRUE(v.isObject());
    EXPECT_EQ(v.asObject()->keys(), (std::vector<std::string>{"zeta", "alpha", "mid"}));
    auto inner = v.asObject()->get("alpha").asObject();
    EXPECT_EQ(inner->keys(), (std::vector<std::string>{"b", "a"}));
    auto list = inner->get("a").asArray();
    ASSERT_EQ(list->length(), 2u);
    EXPECT_TRUE(list->get(0).asBoolean());
    EXPECT_TRUE(list->get(1).isNull());

    // For a repeated key the last value wins, but the key keeps its first position: a, b with a =
    // 3.
    Value repeated = parseJson(R"({"a":1,"b":2,"a":3})");
    EXPECT_EQ(repeated.asObject()->keys(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(repeated.asObject()->get("a").asNumber(), 3);
}

TEST(JsonRead, DateTagReadsAsDate) {
    EXPECT_EQ(parseJson(R"({"$date":1234.5})").asDate().time, 1234.5);
    EXPECT_TRUE(std::isnan(parseJson(R"({"$date":null})").asDate().time));
    // Anything else with the key stays a plain object.
    EXPECT_TRUE(parseJson(R"({"$date":"x"})").isObject());
    EXPECT_TRUE(parseJson(R"({"$date":1,"b":2})").isObject());
}

TEST(JsonRead, WrittenTextReadsBackAsTheSameContent) {
    auto source = makeObject({{"name", "阿古"},
                              {"score", 12.25},
                              {"when", Date{1700000000000.0}},
                              {"list", makeArray({1, "two", makeObject({{"deep", false}})})}});
    std::string text = toJson(source);
    // Texts are compared rather than values, because the integers come back as reals: 1 reads as
    // 1.0 and is written as 1 again.
    EXPECT_EQ(toJson(parseJson(text)), text);
    // A date read as a plain object with a $date key would give the same text, so the kind needs
    // its own check.
    EXPECT_TRUE(parseJson(text).asObject()->get("when").isDate());
}

TEST(JsonRead, MalformedTextRaisesErrorWithTheParsersMessage) {
    // Not all of these are broken syntax: "1 2" is a complete value followed by another, and the
    // byte 0xff never occurs in valid UTF-8.
    const char* bad[] = {"", "{", "[1,]", "{\"a\" 1}", "nul", "1 2", "\"\xff\"", "{'a':1}"};
    for (const char* text : bad) {
        try {
            parseJson(text);
            // Reached only if parseJson returns. The try block stands in for EXPECT_THROW because
            // the message is checked as well.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("parse error"), std::string::npos) << e.what();
        }
    }
}

TEST(JsonRead, TooDeepNestingRaisesError) {
    std::string deep(MAX_JSON_DEPTH + 1, '[');
    // The brackets balance, so depth is the only reason left to refuse this text.
    deep += std::string(MAX_JSON_DEPTH + 1, ']');
    EXPECT_THROW(parseJson(deep), Error);
    std::string fine(MAX_JSON_DEPTH - 1, '[');
    fine += std::string(MAX_JSON_DEPTH - 1, ']');
    EXPECT_TRUE(parseJson(fine).isArray());
}

}  // namespace

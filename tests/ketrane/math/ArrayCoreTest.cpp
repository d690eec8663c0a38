/*
 * Tests a set of array helpers that take either a dynamic Array or a typed Vector. Results are
 * mostly compared through their text forms, with separate checks where the element type or object
 * identity matters. Many cases turn on the difference between loose equality, where 1 matches the
 * text "1", and strict equality, where it does not. The shuffles run many rounds from a fixed
 * seed, and the fill tests also watch the debug output, because a failed fill is logged there and
 * not thrown.
 */
#include "ketrane/math/ArrayCore.hpp"

#include <gtest/gtest.h>

#include "DebugCapture.hpp"

#include <cctype>
#include <climits>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Callback.hpp"
#include "platform/core/Debug.hpp"
#include "platform/core/Errors.hpp"
#include "platform/pixels/Geometry.hpp"
#include "platform/core/Random.hpp"
#include "platform/core/Reflection.hpp"

namespace {

using ketrane::math::ArrayCore;
using platform::ElementType;
using platform::makeArray;
using platform::makeObject;
using platform::makeVector;
using platform::Value;

// The elements of a sequence as their text forms, for compact comparisons.
std::vector<std::string> texts(const Value& seq) {
    // The text form hides the type: the number 1 and the text "1" look alike here, so tests that
    // care add an isText check.
    std::vector<std::string> out;
    // Anything that is not an Array is taken to be a Vector, so callers must pass one of the two.
    const auto& items = seq.isArray() ? seq.asArray()->items() : seq.asVector()->items();
    for (const auto& e : items) out.push_back(e.toString());
    return out;
}

using Texts = std::vector<std::string>;

// Returns the new count on each call, so slots filled from it show the order of the calls. The
// counter is held by reference and must outlive the function.
std::shared_ptr<platform::Function> countingFunction(int& calls) {
    return platform::makeFunction(platform::Callback::lambda([&calls]() { return ++calls; }));
}

// Walks the alphabet: the k-th letter (from 1) is element k - 1 of both
// arrays, each element one letter of one case, and its place in the table
// is k; the table holds nothing else.
TEST(ArrayCoreConstants, EveryLetterStandsAtItsPlaceInTheAlphabet) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const auto& lower = *ArrayCore::LOWER_CASE_LETTER_ARR.asArray();
    const auto& upper = *ArrayCore::UPPER_CASE_LETTER_ARR.asArray();
    const auto& places = *ArrayCore::UPPER_CASE_LETTER_INDEX_DIC.asObject();
    ASSERT_EQ(lower.length(), alphabet.size());
    ASSERT_EQ(upper.length(), alphabet.size());
    // Equal sizes, together with the lookup of each letter below, rule out extra entries in the
    // table.
    EXPECT_EQ(places.size(), alphabet.size());
    for (size_t k = 1; k <= alphabet.size(); ++k) {
        const std::string letter(1, alphabet[k - 1]);
        SCOPED_TRACE(letter);
        EXPECT_TRUE(upper.get(k - 1).isText());
        EXPECT_EQ(upper.get(k - 1).toString(), letter);
        EXPECT_EQ(lower.get(k - 1).toString(), std::string(1, static_cast<char>(std::tolower(alphabet[k - 1]))));
        ASSERT_TRUE(places.has(letter));
        EXPECT_EQ(places.get(letter).toNumber(), static_cast<double>(k));
    }
}

TEST(ArrayCoreGetIntArray, CountsTowardsTheEndBothIncluded) {
    // The range runs downwards when start is above end. The last two cases end on the limits of
    // int, where a loop that steps once past its end would overflow.
    struct Case {
        int32_t start, end;
        Texts expected;
    } cases[] = {
        {3, 1, {"3", "2", "1"}},
        {5, 5, {"5"}},
        {-1, 2, {"-1", "0", "1", "2"}},
        {INT_MAX - 1, INT_MAX, {"2147483646", "2147483647"}},
        {INT_MIN + 1, INT_MIN, {"-2147483647", "-2147483648"}},
    };
    for (const auto& c : cases) EXPECT_EQ(texts(ArrayCore::getIntArray(c.start, c.end)), c.expected) << c.start;

    // The defaults give 0 to 100 with both ends included, hence 101 elements.
    auto all = ArrayCore::getIntArray();
    ASSERT_EQ(all->length(), 101u);
    EXPECT_EQ(all->get(0).toNumber(), 0);
    EXPECT_EQ(all->get(100).toNumber(), 100);
}

TEST(ArrayCoreGetContentArray, SharesTheOneContent) {
    auto obj = makeObject();
    auto arr = ArrayCore::getContentArray(obj, 3);
    ASSERT_EQ(arr->length(), 3u);
    // Every slot refers to the same object, so a change made through one would be seen through
    // all.
    for (const auto& e : arr->items()) EXPECT_EQ(e.identity(), obj.get());
    EXPECT_EQ(ArrayCore::getContentArray(obj)->length(), 0u);
}

TEST(ArrayCoreConcat, AppendsTheSecondAndLeavesInputsAlone) {
    auto a = makeArray({1, 2});
    auto b = makeVector(ElementType::Int, {3, 4});
    // The inputs are of different kinds; the typed Vector's elements are appended one by one, not
    // as a single nested element.
    auto joined = ArrayCore::concat(a, b);
    EXPECT_EQ(texts(joined), (Texts{"1", "2", "3", "4"}));
    EXPECT_NE(joined.get(), a.get());
    EXPECT_EQ(a->length(), 2u);
    // A null second argument adds nothing, while a first argument that is no sequence raises an
    // error.
    EXPECT_EQ(texts(ArrayCore::concat(a, nullptr)), (Texts{"1", "2"}));
    EXPECT_THROW(ArrayCore::concat("text", a), platform::TypeError);
}

TEST(ArrayCoreForEach, CallsTheNamedMethodOfEveryValue) {
    int calls = 0;
    auto withMethod = [&] { return makeObject({{"hit", countingFunction(calls)}}); };
    ArrayCore::forEach(makeArray({withMethod(), withMethod()}), "hit");
    EXPECT_EQ(calls, 2);
    ArrayCore::forEach(makeObject({{"a", withMethod()}, {"b", withMethod()}, {"c", withMethod()}}), "hit");
    // The counter carries on from the array above: two calls there and three for the object's
    // values make five.
    EXPECT_EQ(calls, 5);
    // The second element lacks the method, and that raises an error; it is not skipped.
    EXPECT_THROW(ArrayCore::forEach(makeArray({withMethod(), makeObject()}), "hit"), platform::TypeError);
}

TEST(ArrayCoreRandomized, ShuffleIsAPermutationOfTheSameKind) {
    // The fixed seed makes the rounds repeatable, so the check that every element gets to the
    // front cannot fail by chance on one run and pass on the next.
    platform::seedRandom(7);
    auto input = makeVector(ElementType::Int, {0, 1, 2, 3, 4});
    std::set<std::string> firsts;
    for (int round = 0; round < 200; ++round) {
        Value shuffled = ArrayCore::getRandomizedArray(input);
        ASSERT_TRUE(shuffled.isVector());
        EXPECT_EQ(shuffled.asVector()->elementType(), ElementType::Int);
        Texts sorted = texts(shuffled);
        // The front element must be taken here, before the sort puts "0" first every time.
        firsts.insert(sorted[0]);
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (Texts{"0", "1", "2", "3", "4"}));
    }
    EXPECT_EQ(firsts.size(), 5u) << "every element reaches the front";
    // The shuffle works on a copy, so the input is still in order after all rounds.
    EXPECT_EQ(texts(input), (Texts{"0", "1", "2", "3", "4"}));
    EXPECT_TRUE(ArrayCore::getRandomizedArray(makeArray()).isArray());
}

TEST(ArrayCoreRandomized, LightShuffleMovesLeftAtMostOnePlace) {
    platform::seedRandom(11);
    // Each element equals its starting index, so its value tells how far it moved.
    auto input = makeArray({0, 1, 2, 3, 4, 5});
    bool travelledFar = false;
    for (int round = 0; round < 200; ++round) {
        auto out = ArrayCore::getLightRandomizedArray(input);
        ASSERT_EQ(out->length(), 6u);
        std::set<int> seen;
        for (size_t i = 0; i < out->length(); ++i) {
            const int original = out->get(i).toInt32();
            seen.insert(original);
            // Element 3 may end at place 2 but not at place 1. There is no such limit to the
            // right: element 0 found at place 2 already counts as having travelled far.
            EXPECT_GE(static_cast<int>(i), original - 1) << "moved left by more than one";
            if (static_cast<int>(i) - original >= 2) travelledFar = true;
        }
        // Six different values in six places mean that nothing was lost or doubled.
        EXPECT_EQ(seen.size(), 6u);
    }
    EXPECT_TRUE(travelledFar) << "an element can travel several places right";
    EXPECT_EQ(texts(input), (Texts{"0", "1", "2", "3", "4", "5"}));
}

TEST(ArrayCoreSwitchElements, ExchangesInPlace) {
    auto arr = makeArray({"a", "b", "c"});
    ArrayCore::switchElements(arr, 0, 2);
    EXPECT_EQ(texts(arr), (Texts{"c", "b", "a"}));
    auto vec = makeVector(ElementType::Real, {1.5, 2.5});
    ArrayCore::switchElements(vec, 1, 0);
    EXPECT_EQ(texts(vec), (Texts{"2.5", "1.5"}));
}

TEST(ArrayCoreSums, SkipNonNumbersButCountThemInTheLength) {
    // The text "2" is skipped although it looks like a number, so the sum is 1 + 3 = 4.
    EXPECT_EQ(ArrayCore::sum(makeArray({1, "2", 3})), 4);
    EXPECT_EQ(ArrayCore::sum(makeArray()), 0);
    EXPECT_EQ(ArrayCore::sum(makeVector(ElementType::UInt, {1u, 2u})), 3);
    // The text adds nothing to the sum but still counts in the length: 6 / 4 = 1.5. An empty array
    // has no average and gives not-a-number.
    EXPECT_EQ(ArrayCore::average(makeArray({1, 2, 3, "x"})), 1.5);
    EXPECT_TRUE(std::isnan(ArrayCore::average(makeArray())));
}

TEST(ArrayCoreExtremes, NumericOrderNotTextOrder) {
    EXPECT_EQ(ArrayCore::max(makeArray({10, 9, 100})), 100);
    EXPECT_EQ(ArrayCore::min(makeArray({10, 9, 100})), 9);
    // Texts are compared by their numeric value; in text order "9" would be the greatest and "10"
    // the smallest.
    EXPECT_EQ(ArrayCore::max(makeArray({"10", "9", "100"})), 100);
    EXPECT_EQ(ArrayCore::min(makeArray({"10", "9", "100"})), 9);
    EXPECT_EQ(ArrayCore::min(makeVector(ElementType::Real, {-0.5, 3})), -0.5);
    EXPECT_TRUE(std::isnan(ArrayCore::max(makeArray())));
    EXPECT_TRUE(std::isnan(ArrayCore::min(makeArray())));
    // Not-a-number sorts last.
    EXPECT_TRUE(std::isnan(ArrayCore::max(makeArray({1, "x", 3}))));
    // The text "x" has no numeric value and goes to the end, so it spoils the maximum but not the
    // minimum.
    EXPECT_EQ(ArrayCore::min(makeArray({"x", 3, 1})), 1);
}

TEST(ArrayCoreConversions, BetweenArraysAndVectors) {
    auto arr = ArrayCore::vectorToArray(makeVector(ElementType::Int, {3, 1, 2}));
    EXPECT_EQ(texts(arr), (Texts{"3", "1", "2"}));
    auto vec = ArrayCore::arrayToVector(makeArray({1, "a", nullptr}));
    // The vector made from an array takes elements of type Object, so numbers, texts and null can
    // stand side by side.
    EXPECT_EQ(vec->elementType(), ElementType::Object);
    EXPECT_EQ(texts(vec), (Texts{"1", "a", "null"}));

    EXPECT_TRUE(ArrayCore::isVector(makeVector(ElementType::UInt)));
    EXPECT_TRUE(ArrayCore::isVector(makeVector(ElementType::Object)));
    EXPECT_FALSE(ArrayCore::isVector(makeArray()));
    EXPECT_FALSE(ArrayCore::isVector(nullptr));
    // The text of a vector's type name is not itself a vector.
    EXPECT_FALSE(ArrayCore::isVector("Vector.<int>"));
}

class ArrayCoreFillWith : public ::testing::Test {
protected:
    // Declared before the reference below, which binds to its lines; members are set up in order
    // of declaration.
    test_support::DebugCapture debug;
    std::vector<std::string>& lines = debug.lines;
};

TEST_F(ArrayCoreFillWith, AClassGivesEverySlotItsOwnInstance) {
    auto arr = makeArray({0, 0, 0});
    ArrayCore::fillWith(arr, Value(&platform::Point::staticClass()), true, makeArray({1, 2}));
    ASSERT_EQ(arr->length(), 3u);
    // The array keeps every instance alive, so different addresses prove that the slots hold
    // different objects.
    std::set<const void*> identities;
    for (const auto& e : arr->items()) {
        auto p = e.as<platform::Point>();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->x, 1);
        EXPECT_EQ(p->y, 2);
        identities.insert(p.get());
    }
    EXPECT_EQ(identities.size(), 3u);
    EXPECT_TRUE(lines.empty());
}

TEST_F(ArrayCoreFillWith, TooManyConstructorArgumentsConstructNothing) {
    auto arr = makeArray({0, 0});
    // Eleven constructor arguments, all 1. The slots end up null and do not keep their earlier 0.
    auto eleven = ArrayCore::getContentArray(1, 11);
    ArrayCore::fillWith(arr, Value(&platform::Point::staticClass()), true, eleven);
    EXPECT_TRUE(arr->get(0).isNull());
    EXPECT_TRUE(arr->get(1).isNull());
}

TEST_F(ArrayCoreFillWith, AFunctionIsCalledPerSlotWithTheParams) {
    std::vector<std::string> seen;
    int calls = 0;
    // Joins both arguments into one text, so "xy" shows that the params arrived as separate
    // arguments in their order.
    auto fn = platform::makeFunction(platform::Callback::lambda([&](const Value& a, const Value& b) {
        seen.push_back(a.toString() + b.toString());
        return ++calls;
    }));
    auto vec = makeVector(ElementType::Int, {0, 0, 0});
    ArrayCore::fillWith(vec, fn, true, makeArray({"x", "y"}));
    EXPECT_EQ(texts(vec), (Texts{"1", "2", "3"}));
    EXPECT_EQ(seen, (Texts{"xy", "xy", "xy"}));
}

TEST_F(ArrayCoreFillWith, WithoutTransferTheElementItselfFillsTheSlots) {
    int calls = 0;
    auto fn = countingFunction(calls);
    auto arr = makeArray({1, 2});
    // With the transfer flag off the function is plain content: it is never called, and every slot
    // refers to it.
    ArrayCore::fillWith(arr, fn, false);
    EXPECT_EQ(calls, 0);
    for (const auto& e : arr->items()) EXPECT_EQ(e.identity(), fn.get());
    ArrayCore::fillWith(arr, "z");
    EXPECT_EQ(texts(arr), (Texts{"z", "z"}));
}

TEST_F(ArrayCoreFillWith, AnErrorStopsAndKeepsTheSlotsAlreadyFilled) {
    int calls = 0;
    auto failsThird = platform::makeFunction(platform::Callback::lambda([&]() {
        // The error comes on the third call, so the first two slots already hold 10 and 20, the
        // others keep their 0, and no fourth call is made. The error does not leave fillWith; it
        // shows only as one debug line.
        if (++calls == 3) throw platform::Error("boom");
        return calls * 10;
    }));
    auto arr = makeArray({0, 0, 0, 0});
    ArrayCore::fillWith(arr, failsThird);
    EXPECT_EQ(texts(arr), (Texts{"10", "20", "0", "0"}));
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(lines, (Texts{"[ArrayCore::fillWith] failed!"}));

    // Emptied so that the line expected next can only come from the null array, which is reported
    // in the same way.
    lines.clear();
    ArrayCore::fillWith(nullptr, 1);
    EXPECT_EQ(lines, (Texts{"[ArrayCore::fillWith] failed!"}));
}

TEST(ArrayCoreSetOperations, IntersectAndSubtractCompareLoosely) {
    auto a = makeArray({1, "1", 2});
    // The number and the text both match 1 loosely, and each keeps its own type in the result, as
    // the next check shows.
    EXPECT_EQ(texts(ArrayCore::intersect(a, makeArray({1}))), (Texts{"1", "1"}));
    EXPECT_TRUE(ArrayCore::intersect(a, makeArray({1}))->get(1).isText());
    EXPECT_EQ(texts(ArrayCore::subtract(a, makeArray({1}))), (Texts{"2"}));
    // Repeats in the first array are kept: the result is a filter of that array, not a set.
    EXPECT_EQ(texts(ArrayCore::intersect(makeArray({3, 3, 4}), makeArray({3}))), (Texts{"3", "3"}));
    // Loosely, undefined equals null but 0 does not, so only the undefined element stays.
    EXPECT_EQ(texts(ArrayCore::intersect(makeArray({Value(), 0}), makeArray({nullptr}))), (Texts{"undefined"}));
    EXPECT_EQ(ArrayCore::subtract(a, nullptr)->length(), 3u);
}

TEST(ArrayCoreSetOperations, CompressDropsOnlyAbsentNullAndEmptyText) {
    // The number 0 and false are values and stay, though both would count as false in a condition.
    auto out = ArrayCore::compress(makeArray({0, nullptr, "", false, Value(), "a"}));
    EXPECT_EQ(texts(out), (Texts{"0", "false", "a"}));
}

TEST(ArrayCoreSetOperations, MergeAddsEachNewElementOnce) {
    // Repeats already in the first array stay, while from the second one "b" is added once and "a"
    // not at all.
    auto out = ArrayCore::merge(makeArray({"a", "a"}), makeArray({"a", "b", "b"}));
    EXPECT_EQ(texts(out), (Texts{"a", "a", "b"}));
    // Strict: the text 1 is not the number 1.
    EXPECT_EQ(texts(ArrayCore::merge(makeArray({1}), makeArray({"1", 1}))), (Texts{"1", "1"}));
}

TEST(ArrayCoreEquals, SameLengthAndStrictlyEqualElements) {
    auto shared = makeArray({1, 2});
    auto obj = makeObject();
    // The arguments themselves may be null: null equals null and even an absent value, but not an
    // empty array. An Array and a Vector are equal when their elements are, and objects inside are
    // compared by identity, so two empty objects differ.
    struct Case {
        const char* name;
        Value a, b;
        bool expected;
    } cases[] = {
        {"different arrays, same elements", makeArray({1, 2}), makeArray({1, 2}), true},
        {"the same array", shared, shared, true},
        {"number against text", makeArray({1}), makeArray({"1"}), false},
        {"array against null", makeArray({1}), nullptr, false},
        {"null against array", nullptr, makeArray(), false},
        {"null and null", nullptr, nullptr, true},
        {"null and absent", nullptr, Value(), true},
        {"lengths differ", makeArray({1, 2}), makeArray({1}), false},
        {"array against vector", makeArray({1, 2}), makeVector(ElementType::Int, {1, 2}), true},
        {"objects by identity", makeArray({obj}), makeArray({obj}), true},
        {"distinct objects", makeArray({makeObject()}), makeArray({makeObject()}), false},
    };
    for (const auto& c : cases) EXPECT_EQ(ArrayCore::equals(c.a, c.b), c.expected) << c.name;
}

TEST(ArrayCoreSelect, FieldsByNameOrNames) {
    auto objs = makeArray({makeObject({{"a", 1}, {"b", 2}}), makeObject({{"a", 3}, {"b", 4}}), makeObject({{"a", 5}})});
    // A single name gives the bare values; a list of names, as below, gives one new object per
    // source with only those fields.
    EXPECT_EQ(texts(ArrayCore::select("a", objs)), (Texts{"1", "3", "5"}));

    auto picked = ArrayCore::select(makeArray({"b"}), objs);
    // The third source has no "b", yet it still yields an entry, so positions match the source
    // array.
    ASSERT_EQ(picked->length(), 3u);
    const auto& first = *picked->get(0).asObject();
    EXPECT_EQ(first.keys(), (Texts{"b"}));
    EXPECT_EQ(first.get("b").toNumber(), 2);
    EXPECT_NE(picked->get(0).identity(), objs->get(0).identity());

    // A selector that is neither a name nor a list of names selects nothing.
    EXPECT_EQ(ArrayCore::select(5, objs)->length(), 0u);
}

TEST(ArrayCoreRemoveByElement, RemovesTheFirstStrictlyEqualOne) {
    auto arr = makeArray({"1", 1, 2, 1});
    // Strictly equal means the leading text "1" is passed over. The first number 1 goes and the
    // later one stays.
    ArrayCore::removeByElement(arr, 1);
    EXPECT_EQ(texts(arr), (Texts{"1", "2", "1"}));
    EXPECT_TRUE(arr->get(0).isText());
    // Removing an element that is not there leaves the array as it was.
    ArrayCore::removeByElement(arr, 9);
    EXPECT_EQ(arr->length(), 3u);

    auto vec = makeVector(ElementType::Int, {5, 6, 7, 6});
    ArrayCore::removeByElement(vec, 6);
    EXPECT_EQ(texts(vec), (Texts{"5", "7", "6"}));
}

TEST(ArrayCoreClone, ShallowCopyOfTheSameKind) {
    auto obj = makeObject();
    auto arr = makeArray({obj, 1});
    arr->setLength(3);  // a hole at the end
    Value copy = ArrayCore::clone(arr);
    ASSERT_TRUE(copy.isArray());
    EXPECT_NE(copy.identity(), arr.get());
    ASSERT_EQ(copy.asArray()->length(), 3u);
    // The copy is shallow: the new array holds the very same object as the old one.
    EXPECT_EQ(copy.asArray()->get(0).identity(), obj.get());
    EXPECT_TRUE(copy.asArray()->get(2).isUndefined());

    auto vec = makeVector(ElementType::UInt, {1u, 2u});
    Value vcopy = ArrayCore::clone(vec);
    ASSERT_TRUE(vcopy.isVector());
    EXPECT_NE(vcopy.identity(), vec.get());
    // The element type survives the copy, so the clone is again a vector of unsigned integers.
    EXPECT_EQ(vcopy.asVector()->className(), "Vector.<uint>");
    EXPECT_EQ(texts(vcopy), (Texts{"1", "2"}));
}

TEST(ArrayCoreClone, AnythingElseRaisesWithItsTextForm) {
    try {
        ArrayCore::clone("abc");
        FAIL() << "no error";
    } catch (const platform::Error& e) {
        // The message ends with the text form of the rejected argument, here "abc".
        EXPECT_EQ(std::string(e.what()), "param is not Array or Vector:abc");
    }
    EXPECT_THROW(ArrayCore::clone(nullptr), platform::Error);
    EXPECT_THROW(ArrayCore::clone(makeObject()), platform::Error);
}

}  // namespace

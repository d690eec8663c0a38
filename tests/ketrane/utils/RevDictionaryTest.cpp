// The two-way map: both directions kept in step, keys by identity or by
// value, weak keys, and access through plain names.

#include <gtest/gtest.h>

#include "DebugCapture.hpp"
#include "ketrane/utils/RevDictionary.hpp"
#include "platform/core/Containers.hpp"

namespace {

using ketrane::utils::RevDictionary;
using platform::Value;

TEST(RevDictionary, BothDirectionsFollowEverySetAndDelete) {
    RevDictionary d;
    d.setValue("a", 1);
    // A value names one key at a time in the reverse direction, so the later "b" takes the entry
    // for 1 from "a".
    d.setValue("b", 1);
    EXPECT_EQ(d.getKey(1).toString(), "b");
    EXPECT_EQ(d.getRevValue(1).toString(), "b");
    d.setValue("a", 2);
    EXPECT_TRUE(d.getKey(1).isUndefined()) << "a's old value loses its reverse entry, whoever it named";
    EXPECT_EQ(d.getKey(2).toString(), "a");
    // The forward entry of "b" survives even though 1 no longer leads back to it; the two
    // directions may differ once a value is shared.
    EXPECT_EQ(d.getValue("b").toNumber(), 1);
    d.deleteKey("b");
    EXPECT_TRUE(d.getValue("b").isUndefined());
    EXPECT_TRUE(d.getKey(1).isUndefined());

    // The key is found through the reverse entry, 2 to "a", and then both directions are cleared.
    d.deleteValue(2);
    EXPECT_TRUE(d.getValue("a").isUndefined());
    EXPECT_TRUE(d.getKey(2).isUndefined());
}

TEST(RevDictionary, ObjectsAreKeysByIdentityAndPrimitivesByValue) {
    RevDictionary d;
    auto first = platform::makeObject({{"x", 1}});
    auto twin = platform::makeObject({{"x", 1}});
    d.setValue(first, "first");
    EXPECT_EQ(d.getValue(first).toString(), "first");
    EXPECT_TRUE(d.getValue(twin).isUndefined());
    // The reverse lookup gives back the very object used as key, not a copy with equal content.
    EXPECT_TRUE(strictEquals(d.getKey("first"), Value(first)));

    d.setValue(int32_t{7}, "seven");
    EXPECT_EQ(d.getValue(7.0).toString(), "seven") << "numbers of any kind";
    EXPECT_EQ(d.getValue(uint32_t{7}).toString(), "seven");
    EXPECT_TRUE(d.getValue("7").isUndefined()) << "a text is not a number";
    d.setValue(true, "yes");
    EXPECT_TRUE(d.getValue(1).isUndefined()) << "a boolean is not a number";
    EXPECT_EQ(d.getValue(true).toString(), "yes");
}

TEST(RevDictionary, WeakKeysDoNotKeepTheirObjectsAlive) {
    for (bool weak : {false, true}) {
        SCOPED_TRACE(weak ? "weak keys" : "strong keys");
        RevDictionary d(weak);
        auto key = platform::makeObject();
        std::weak_ptr<platform::Object> watch = key;
        d.setValue(key, 1);
        d.setValue("other", 1);  // the reverse map now names "other": only the forward key holds the object
        key.reset();
        // Without weak keys the forward map keeps the object alive, so expired() is false; with
        // them nothing else owns it and it is true.
        EXPECT_EQ(watch.expired(), weak);

        auto value = platform::makeArray();
        std::weak_ptr<platform::Array> watchValue = value;
        // Run in both modes, because weakness applies to keys only: the array must outlive its
        // last outside owner even in the weak dictionary.
        d.setValue("k", value);
        value.reset();
        EXPECT_FALSE(watchValue.expired()) << "a value is held by the forward map";
        EXPECT_TRUE(d.getValue("k").isArray());
    }
}

TEST(RevDictionary, NameAccessWorksOnTextKeysAndSaysSoWhenReadingOrWriting) {
    test_support::DebugCapture debug;
    RevDictionary d;
    d.setByName("n", 5);
    EXPECT_EQ(d.getByName("n").toNumber(), 5);
    EXPECT_EQ(d.getValue("n").toNumber(), 5);
    d.deleteByName("n");
    EXPECT_TRUE(d.getValue("n").isUndefined());
    EXPECT_TRUE(d.getKey(5).isUndefined());
    // One line comes from setByName and one from getByName; getValue is silent too.
    ASSERT_EQ(debug.lines.size(), 2u) << "a delete says nothing";
    // The expected text warns that complex objects are not supported as keys through this method.
    for (const auto& line : debug.lines) EXPECT_NE(line.find("注意：使用此方法将不支持复杂对象作为键"), std::string::npos) << line;
}

}  // namespace

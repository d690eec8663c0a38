/*
 * Exercises deepCopy and the serialize and deserialize pair. The copy tests build a graph of
 * containers or reflected objects, copy it, and check both that the contents match and that the
 * containers are new ones, so handing back the source would fail. The last test reads an intact
 * buffer first and then damaged ones, which have to end in an Error.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "TestClasses.hpp"
#include "platform/core/Containers.hpp"
#include "platform/core/Errors.hpp"
#include "platform/core/Serialization.hpp"

using namespace platform;
using testing_classes::Point;
using testing_classes::Tagged;

namespace {

TEST(DeepCopy, CopiesEveryKindMemberByMember) {
    auto inner = makeObject({{"n", 1.5}, {"t", "文字"}, {"b", true}, {"d", Date{1234}}, {"nil", Null{}}});
    auto source = makeArray({1, uint32_t{2}, Value(inner), Value(makeVector(ElementType::Int, {4, 5}))});
    // Extras live beside the indexed items, so a copier that walks only the items would lose this
    // entry.
    source->extras().set("label", "x");
    Value copy = deepCopy(Value(source));

    ASSERT_TRUE(copy.isArray());
    EXPECT_NE(copy.identity(), source.get());
    const auto& items = copy.asArray()->items();
    EXPECT_EQ(Value(copy).toString(), Value(source).toString());
    const auto& obj = items[2].asObject();
    EXPECT_NE(obj.get(), inner.get());
    EXPECT_EQ(obj->keys(), inner->keys());
    EXPECT_EQ(obj->get("t").asText(), "文字");
    EXPECT_EQ(obj->get("d").asDate().time, 1234);
    EXPECT_TRUE(obj->get("nil").isNull());
    EXPECT_EQ(items[3].asVector()->className(), "Vector.<int>");
    EXPECT_EQ(copy.asArray()->extras().get("label").asText(), "x");
}

// The cases sit at the edges of both integer ranges. UINT32_MAX has the same 32 bits as int32_t
// -1, so a copy that lost the kind would turn 4294967295 into -1.
TEST(DeepCopy, KeepsIntegersSignAndKind) {
    struct Case {
        Value value;
        Kind kind;
        double number;
    } cases[] = {
        {Value(int32_t{-1}), Kind::Int, -1},
        {Value(INT32_MIN), Kind::Int, INT32_MIN},
        {Value(INT32_MAX), Kind::Int, INT32_MAX},
        {Value(UINT32_MAX), Kind::UInt, UINT32_MAX},
    };
    for (const auto& c : cases) {
        Value copy = deepCopy(c.value);
        EXPECT_EQ(copy.kind(), c.kind) << c.number;
        EXPECT_EQ(copy.toNumber(), c.number);
    }
}

TEST(DeepCopy, KeepsSharingAndCycles) {
    auto shared = makeObject({{"v", 1}});
    auto source = makeObject({{"a", Value(shared)}, {"b", Value(shared)}});
    // The object now contains itself, so a copier that did not remember what it had already
    // visited would never finish.
    source->set("self", Value(source));
    Value copy = deepCopy(Value(source));
    const auto& c = copy.asObject();
    // Both keys must lead to one new object; two equal but separate copies would fail here.
    EXPECT_EQ(c->get("a").identity(), c->get("b").identity());
    EXPECT_NE(c->get("a").identity(), shared.get());
    EXPECT_EQ(c->get("self").identity(), c.get());
    // Owning cycles never free themselves; break both.
    source->remove("self");
    c->remove("self");
}

TEST(DeepCopy, InstancesComeBackAsTheirClassWithWritableMembers) {
    auto t = make<Tagged>();
    t->x = 2;
    t->tag = "t";
    t->setScale(3);
    // The Point sits inside an array inside a member, so its class has to survive two levels of
    // nesting.
    t->payload = Value(makeArray({Value(make<Point>(7, 8))}));
    Value(t).asInstance()->extras()->set("more", "yes");

    auto copy = deepCopy(Value(t)).as<Tagged>();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, t);
    EXPECT_EQ(copy->x, 2);
    EXPECT_EQ(copy->tag, "t");
    EXPECT_EQ(copy->scale(), 3);
    EXPECT_EQ(copy->extras()->get("more").asText(), "yes");
    auto nested = copy->payload.asArray()->get(0).as<Point>();
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->y, 8);
}

TEST(Serialization, RejectsMalformedBuffers) {
    std::vector<uint8_t> bytes = serialize(Value(makeArray({"abc", 1})));
    EXPECT_NO_THROW(deserialize(bytes));
    // The cuts run from 0 to size - 1, so the empty buffer and every proper prefix are refused.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_THROW(deserialize(std::span<const uint8_t>(bytes.data(), cut)), Error) << cut;
    // One spare byte after a complete value is an error too: a buffer must be used up exactly.
    bytes.push_back(0);
    EXPECT_THROW(deserialize(bytes), Error);
    std::vector<uint8_t> unknown{200};
    EXPECT_THROW(deserialize(unknown), Error);
    std::vector<uint8_t> huge{10, 0xff, 0xff, 0xff, 0x7f};  // an array claiming 2^31 elements
    EXPECT_THROW(deserialize(huge), Error);
}

}  // namespace

/*
 * Covers the format object in which each attribute may be unset, and the full style that such
 * formats are applied to. Attributes are reached both as fields and by name through the property
 * functions, where unset reads as null. The rest follows from keeping unset apart from a set
 * value: merging, keeping common attributes, copying and constructing must all preserve that
 * difference.
 */
#include "platform/text/TextFormat.hpp"

#include <gtest/gtest.h>

#include <array>

#include "platform/core/Serialization.hpp"

namespace {

using platform::TextAlign;
using platform::TextFormat;
using platform::Value;

// Sets four attributes and leaves the rest unset, so tests can tell a kept value from an unset
// one; each call gives a separate object.
std::shared_ptr<TextFormat> themeLike() {
    auto f = platform::make<TextFormat>();
    f->font = "微软雅黑";
    f->size = 32;
    f->color = 0xB4B4B4u;
    f->align = TextAlign::Center;
    return f;
}

TEST(TextFormat, EveryAttributeIsNullUntilSetAndReadWritableByName) {
    struct Case {
        const char* name;
        Value value;
    };
    const Case cases[] = {
        {"font", "微软雅黑,Helvetica"}, {"size", 24.0},        {"color", 0xFF0000u},   {"bold", true},
        {"italic", true},               {"underline", true},   {"url", "http://x"},    {"target", "_blank"},
        {"align", "justify"},           {"leading", 4.0},      {"indent", 8.0},        {"letterSpacing", 1.5},
    };
    Value f = platform::make<TextFormat>();
    for (const Case& c : cases) {
        ASSERT_TRUE(platform::hasProperty(f, c.name)) << c.name;
        EXPECT_TRUE(platform::getProperty(f, c.name).isNull()) << c.name;
        platform::setProperty(f, c.name, c.value);
        // Strict comparison also demands the same type, so a number may not come back as a string.
        EXPECT_TRUE(platform::strictEquals(platform::getProperty(f, c.name), c.value)) << c.name;
        platform::setProperty(f, c.name, nullptr);
        EXPECT_TRUE(platform::getProperty(f, c.name).isNull()) << c.name;
    }
}

TEST(TextFormat, AlignmentNamesAreCheckedAndSizesThatAreNoNumberStayUnset) {
    Value f = platform::make<TextFormat>();
    for (const char* name : {"left", "center", "right", "justify", "start", "end"}) {
        platform::setProperty(f, "align", name);
        EXPECT_EQ(platform::getProperty(f, "align").toString(), name);
    }
    EXPECT_THROW(platform::setProperty(f, "align", "middle"), platform::ArgumentError);
    // A refused name leaves the last valid one in place.
    EXPECT_EQ(platform::getProperty(f, "align").toString(), "end");

    platform::setProperty(f, "size", "18");
    EXPECT_EQ(platform::getProperty(f, "size").toNumber(), 18);
    // Text that is no number does not throw; it clears the size, so the earlier 18 is gone too.
    platform::setProperty(f, "size", "big");
    EXPECT_TRUE(platform::getProperty(f, "size").isNull());
}

TEST(TextFormat, ConstructsFromPositionalArgumentsThroughItsClass) {
    const auto* cls = platform::classByName("platform::TextFormat");
    ASSERT_EQ(cls, &TextFormat::staticClass());
    // The order is font, size, colour, bold, italic, underline, url, target, align. A default
    // Value and a null in the middle both leave their attribute unset, so later ones can be given
    // without the earlier ones.
    const std::array<Value, 9> args{"Arial", 20, 0x00FF00u, true, Value(), nullptr, Value(), Value(), "right"};
    auto f = cls->construct(args).as<TextFormat>();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->font, "Arial");
    EXPECT_EQ(f->size, 20);
    EXPECT_EQ(f->color, 0x00FF00u);
    EXPECT_EQ(f->bold, true);
    EXPECT_FALSE(f->italic);
    EXPECT_FALSE(f->underline);
    EXPECT_EQ(f->align, TextAlign::Right);
    EXPECT_TRUE(cls->construct().as<TextFormat>()->empty());
}

TEST(TextFormat, DeepCopyComesBackAsADistinctFormatWithTheSameSettings) {
    auto original = themeLike();
    original->leading = -2;
    Value copy = platform::deepCopy(Value(original));
    auto f = copy.as<TextFormat>();
    ASSERT_TRUE(f);
    EXPECT_NE(f.get(), original.get());
    EXPECT_TRUE(*f == *original);
    EXPECT_FALSE(f->bold);  // unset stays unset
    // Changing the copy must not reach the original, whose size stays 32.
    f->size = 10;
    EXPECT_EQ(original->size, 32);
}

TEST(TextFormat, MergeLetsSetAttributesOfTheLaterFormatWin) {
    auto base = themeLike();
    TextFormat later;
    later.size = 12;
    // A false is a set value, so it overrides in the merge; an unset bold would leave the base's
    // as it was.
    later.bold = false;
    base->merge(later);
    EXPECT_EQ(base->size, 12);
    EXPECT_EQ(base->bold, false);
    EXPECT_EQ(base->font, "微软雅黑");
    EXPECT_EQ(base->align, TextAlign::Center);
}

TEST(TextFormat, KeepCommonDropsWhatDiffers) {
    auto a = themeLike();
    auto b = themeLike();
    b->color = 0u;
    b->bold = true;
    // An attribute survives only if both sides agree: the colours differ, and bold is set on one
    // side alone, so both are dropped.
    a->keepCommon(*b);
    EXPECT_FALSE(a->color);
    EXPECT_FALSE(a->bold);
    EXPECT_EQ(a->size, 32);
    EXPECT_EQ(a->font, "微软雅黑");
}

TEST(TextStyle, TakesOnlyWhatAFormatSetsAndReturnsAFullFormat) {
    platform::TextStyle s;
    TextFormat f;
    f.size = 30;
    f.align = TextAlign::Right;
    // Applies size but skips alignment, which belongs to paragraphs; apply below takes both kinds.
    s.applyCharacter(f);
    EXPECT_EQ(s.size, 30);
    EXPECT_EQ(s.align, TextAlign::Left);  // a paragraph attribute
    s.apply(f);
    EXPECT_EQ(s.align, TextAlign::Right);
    EXPECT_EQ(s.font, "Times New Roman");

    auto full = s.toFormat();
    Value v(full);
    // Walks the class's own property list, so an attribute added later is checked as well.
    for (const auto* p : TextFormat::staticClass().allProperties())
        EXPECT_FALSE(platform::getProperty(v, p->name).isNull()) << p->name;
}

}  // namespace

/*
 * Checks the UTF-8 decoder, the UTF-8 encoder and the percent decoder against tables of inputs and
 * exact results. Malformed UTF-8 still decodes, with U+FFFD standing in for the bad bytes, while a
 * malformed percent escape yields no text at all. Each failure message carries the row's input,
 * since the rows of a table share one assertion.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "platform/core/PercentDecode.hpp"
#include "platform/core/Utf8.hpp"

using namespace platform;

namespace {

TEST(Utf8, DecodesCodePointsAndNamesEachMalformedFormOnce) {
    struct {
        // "\xe5" "a" is written as two literals because a hex escape takes in every hex digit
        // after it, and "a" is one.
        const char* text;
        std::u32string points;
        bool wellFormed;
    } cases[] = {
        {"", U"", true},
        {"a原😀", U"a原😀", true},
        {"a\xff", U"a\uFFFD", false},                  // a byte that cannot lead
        {"\xe5\x8e", U"\uFFFD\uFFFD", false},          // a cut sequence: each byte
        {"\xe5" "a", U"\uFFFD" "a", false},            // a broken one: the lead only
        {"\xc0\xaf", U"\uFFFD", false},                // overlong "/": the whole form
        {"\xed\xa0\x80", U"\uFFFD", false},            // a surrogate
        {"\xf4\x90\x80\x80", U"\uFFFD", false},        // above U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(codePoints(c.text), c.points) << c.text;
        EXPECT_EQ(isWellFormedUtf8(c.text), c.wellFormed) << c.text;
    }
}

TEST(Utf8, EncodesEveryLengthAndDecodesItBack) {
    struct {
        char32_t point;
        // The rows sit on both sides of each change of length: 0x7FF still fits two bytes, 0x800
        // needs three.
        size_t bytes;
    } cases[] = {{0x7F, 1}, {0x80, 2}, {0x7FF, 2}, {0x800, 3}, {0xFFFF, 3}, {0x10000, 4}, {0x10FFFF, 4}};
    for (const auto& c : cases) {
        std::string text;
        appendUtf8(text, c.point);
        ASSERT_EQ(text.size(), c.bytes) << static_cast<uint32_t>(c.point);
        const Utf8Step step = decodeUtf8(text, 0);
        EXPECT_EQ(step.codePoint, c.point);
        EXPECT_EQ(step.length, c.bytes);
        EXPECT_TRUE(step.wellFormed);
    }
}

TEST(PercentDecode, DecodesEscapesAndRefusesABrokenOneAnywhere) {
    struct {
        const char* text;
        PlusSign plus;
        std::optional<std::string> decoded;
    } cases[] = {
        {"a%41b", PlusSign::Stays, "aAb"},
        {"%e5%8E%9f", PlusSign::Stays, "原"},
        {"a+b", PlusSign::Stays, "a+b"},
        {"a+b%2B", PlusSign::IsSpace, "a b+"},
        {"%", PlusSign::Stays, std::nullopt},
        {"ab%4", PlusSign::Stays, std::nullopt},
        {"%4g", PlusSign::IsSpace, std::nullopt},
        {"%%41", PlusSign::Stays, std::nullopt},
    };
    // In "a+b%2B" only the literal plus turns into a space; the one that comes out of %2B stays,
    // giving "a b+".
    for (const auto& c : cases) EXPECT_EQ(percentDecoded(c.text, c.plus), c.decoded) << c.text;
}

}  // namespace

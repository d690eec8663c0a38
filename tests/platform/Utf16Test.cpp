/*
 * Checks the conversions between UTF-8 and UTF-16 on well-formed text, by round trip and by
 * length, and on malformed input, which turns into U+FFFD instead of failing.
 */
#include <gtest/gtest.h>

#include "platform/core/Utf16.hpp"

using namespace platform;

namespace {

TEST(Utf16, CountsAndConvertsSixteenBitUnits) {
    struct {
        const char* utf8;
        size_t units;
    } cases[] = {{"", 0}, {"abc", 3}, {"原始人", 3}, {"a😀b", 4}, {"é", 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(utf16Length(c.utf8), c.units) << c.utf8;
        EXPECT_EQ(toUtf16(c.utf8).size(), c.units) << c.utf8;
        EXPECT_EQ(toUtf8(toUtf16(c.utf8)), c.utf8) << c.utf8;
    }
}

TEST(Utf16, MalformedInputBecomesReplacementCharacters) {
    // The literal is split because the hex escape would otherwise take the b as another digit.
    EXPECT_EQ(toUtf16("a\xff" "b"), u"a\uFFFDb");
    EXPECT_EQ(toUtf16("\xe5\x8e"), u"\uFFFD\uFFFD");          // truncated sequence
    EXPECT_EQ(toUtf16("\xc0\xaf"), u"\uFFFD");                // overlong "/"
    EXPECT_EQ(toUtf8(std::u16string(1, char16_t{0xD800})), "\xEF\xBF\xBD");  // lone surrogate
}

}  // namespace

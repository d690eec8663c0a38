/*
 * Checks the styled text model without drawing anything. The tests fill a TextContent with assign,
 * change it with applyFormat or replace, and read back the text, the styles per character, the
 * merged runs and the paragraphs. Positions are 16-bit units while the text itself is UTF-8, and
 * ranges exclude their end.
 */
#include "platform/text/TextContent.hpp"

#include <gtest/gtest.h>

namespace {

using platform::TextAlign;
using platform::TextContent;
using platform::TextFormat;
using platform::TextStyle;

std::shared_ptr<TextFormat> boldFormat() {
    auto f = platform::make<TextFormat>();
    f->bold = true;
    return f;
}

TEST(TextContent, CountsSixteenBitUnitsAndMapsThemToBytes) {
    TextContent c;
    c.assign("a中😀b", TextStyle{});
    EXPECT_EQ(c.length(), 5u);  // the emoji is a surrogate pair
    // The characters take 1, 3, 4 and 1 bytes. Unit 3 is the second half of the emoji, so it maps
    // to byte 4, where the emoji starts, just as unit 2 does.
    const size_t bytes[] = {0, 1, 4, 4, 8, 9};
    for (size_t unit = 0; unit <= 5; ++unit) EXPECT_EQ(c.byteOf(unit), bytes[unit]) << unit;
    EXPECT_EQ(c.unitOf(4), 2u);
    EXPECT_EQ(c.unitOf(9), 5u);
}

TEST(TextContent, MalformedUtf8BecomesReplacementCharacters) {
    TextContent c;
    // The literal is split because "\xFFb" would read the b as another hex digit.
    c.assign("a\xFF" "b", TextStyle{});
    EXPECT_EQ(c.text(), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(c.length(), 3u);
}

TEST(TextContent, ParagraphsSplitAtEveryKindOfLineBreak) {
    TextContent c;
    // The breaks take units 2 to 3, 6 and 9. CRLF counts as one break, so the first paragraph ends
    // at 2 and the next begins at 4.
    c.assign("ab\r\ncd\ref\n", TextStyle{});
    auto p = c.paragraphs();
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].begin, 0u);
    EXPECT_EQ(p[0].end, 2u);
    EXPECT_EQ(p[0].breakEnd, 4u);
    EXPECT_EQ(p[1].begin, 4u);
    EXPECT_EQ(p[1].breakEnd, 7u);
    EXPECT_EQ(p[2].end, 9u);
    EXPECT_EQ(p[3].begin, 10u);  // the empty paragraph after the closing break
    EXPECT_EQ(p[3].end, 10u);
}

TEST(TextContent, FormatOfARangeChangesOnlyThoseCharacters) {
    TextContent c;
    c.assign("abcdef", TextStyle{});
    // Makes b and c bold, which leaves three runs: a, bc and def.
    c.applyFormat(*boldFormat(), 1, 3);
    EXPECT_FALSE(c.styleAt(0).bold);
    EXPECT_TRUE(c.styleAt(1).bold);
    EXPECT_TRUE(c.styleAt(2).bold);
    EXPECT_FALSE(c.styleAt(3).bold);
    EXPECT_EQ(c.runs().size(), 3u);

    EXPECT_EQ(c.commonFormat(1, 3)->bold, true);
    EXPECT_FALSE(c.commonFormat(0, 3)->bold);  // mixed
    // Bold differs across the text, but the size was never touched and is still common to all of
    // it.
    EXPECT_EQ(c.commonFormat(0, 6)->size, 12);

    c.applyFormat(*boldFormat(), 0, 6);
    EXPECT_EQ(c.runs().size(), 1u);  // equal neighbours merge again
}

TEST(TextContent, ParagraphAttributesCoverEveryParagraphTheRangeTouches) {
    TextContent c;
    c.assign("one\ntwo\nthree", TextStyle{});
    TextFormat f;
    f.align = TextAlign::Center;
    f.bold = true;
    // "two" starts at unit 4 and "three" at 8, so bold covers 5 to 8 while the alignment spreads
    // from 4 to the end.
    c.applyFormat(f, 5, 9);  // from inside "two" into "three"
    EXPECT_EQ(c.styleAt(0).align, TextAlign::Left);
    for (size_t u = 4; u < c.length(); ++u) EXPECT_EQ(c.styleAt(u).align, TextAlign::Center) << u;
    EXPECT_FALSE(c.styleAt(4).bold);  // character attributes stay in the range
    EXPECT_TRUE(c.styleAt(5).bold);
    EXPECT_FALSE(c.styleAt(9).bold);
}

TEST(TextContent, InsertedTextTakesTheStyleGivenAndTheParagraphItJoins) {
    TextContent c;
    TextStyle centred;
    centred.align = TextAlign::Center;
    c.assign("ab", centred);
    TextStyle red;
    red.color = 0xFF0000;
    c.replace(2, 2, "cd\nef", red);
    EXPECT_EQ(c.text(), "abcd\nef");
    EXPECT_EQ(c.styleAt(2).color, 0xFF0000u);
    EXPECT_EQ(c.styleAt(2).align, TextAlign::Center);  // joined the first paragraph
    EXPECT_EQ(c.styleAt(5).align, TextAlign::Center);  // split off it, as Enter does
    EXPECT_EQ(c.styleAt(0).color, 0u);

    // Removes "bc", one character of each colour; the remaining d keeps its red.
    c.replace(1, 3, "", red);
    EXPECT_EQ(c.text(), "ad\nef");
    EXPECT_EQ(c.styleAt(1).color, 0xFF0000u);
    c.replace(10, 20, "!", TextStyle{});  // clamped to the end
    EXPECT_EQ(c.text(), "ad\nef!");
}

}  // namespace

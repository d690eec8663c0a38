/*
 * Checks that laying out text gives the right lines, positions, fonts and pixels. Most tests
 * follow one path: a style comes from style(), a layout gets its text, style and box width, and
 * the test then reads line records, caret boxes and character bounds, or draws through render()
 * and measures the ink. Expected values come either from arithmetic on the gutter of 2 units at
 * the box's edges, or from a second layout that reaches the same state by another way. Later tests
 * rely on that second form: they compare an edited, regrown or differently wrapped layout with a
 * fresh one through linesOf(). Positions in the text count UTF-16 units, so an emoji takes two.
 */
#include "platform/text/TextLayout.hpp"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "TextInk.hpp"
#include "platform/core/Utf16.hpp"

namespace {

using platform::TextAlign;
using platform::TextFormat;
using platform::TextLayout;
using platform::TextStyle;
using textink::Canvas;

// The family fontconfig gives for a generic name on this machine: which
// monospace face is installed differs from machine to machine.
std::string matchedFamily(const char* generic) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(generic));
    // fontconfig expects both substitutions before a match: the first applies the configured
    // rules, which turn a generic name into real families, and the second fills in defaults for
    // what the pattern leaves open.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string family;
    FcChar8* name = nullptr;
    // The string belongs to the matched pattern, so it is copied into family before that pattern
    // is destroyed. Without a match family stays empty, and the caller has to check for that.
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch) {
        family = reinterpret_cast<const char*>(name);
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return family;
}

// Eleven characters, short enough at size 20 to leave more than 40 units free on both sides when
// centred in a box of 300.
const char* const CHINESE = "这位原始人你叫什么名字";
const char* const LONG_CHINESE = "篝火是部落最重要的资源，每晚消耗2根柴火，千万不能让火熄灭！否则很可能冻死！";

// A style with font and size set and the other fields at their defaults. The tests change single
// fields on the copy they get, so two layouts differ only in what a test is about.
TextStyle style(const char* font = "微软雅黑,Helvetica", double size = 20) {
    TextStyle s;
    s.font = font;
    s.size = size;
    return s;
}

// Draws on a new canvas, which cairo starts out fully transparent, so ink found later comes from
// the layout. The height serves twice: as the canvas size and as the limit given to draw().
// Drawing begins with line firstLine.
Canvas render(const TextLayout& layout, int width, int height, size_t firstLine = 0) {
    Canvas canvas(width, height);
    canvas.paint([&](cairo_t* cr) { layout.draw(cr, firstLine, height); });
    return canvas;
}

// Names lose the spaces around them, blank ones drop out and the underscore names become generic
// families. A list with nothing left, such as \" , \", ends as sans-serif.
TEST(TextFontList, MapsToAPangoFamilyList) {
    struct Case {
        const char* given;
        const char* family;
    };
    const Case cases[] = {
        {"微软雅黑,Helvetica", "微软雅黑,Helvetica"},
        {" 微软雅黑 , Helvetica ", "微软雅黑,Helvetica"},
        {"_sans", "sans-serif"},
        {"Arial,_typewriter", "Arial,monospace"},
        {"", "sans-serif"},
        {" , ", "sans-serif"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::fontFamilyList(c.given), c.family) << c.given;
}

// Asks the layout which family really renders the first character, not which was requested. The
// expected names require these fonts to be installed on the machine that runs the test.
TEST(TextLayout, ChineseRendersWithTheFontAskedForOrAFallbackThatHasTheGlyphs) {
    struct Case {
        const char* font;
        const char* text;
        const char* rendered;
    };
    // Held for the whole test because the last case keeps a pointer into this string.
    const std::string monospace = matchedFamily("monospace");
    ASSERT_FALSE(monospace.empty());
    const Case cases[] = {
        {"WenQuanYi Micro Hei", "中文", "WenQuanYi Micro Hei"},
        {"微软雅黑,Helvetica", "中文", "WenQuanYi Micro Hei"},  // not installed: falls back
        {"DejaVu Serif", "Abc", "DejaVu Serif"},
        {"_typewriter", "Abc", monospace.c_str()},
    };
    for (const Case& c : cases) {
        TextLayout layout;
        layout.setText(c.text, style(c.font));
        EXPECT_EQ(layout.fontFamilyAt(0), c.rendered) << c.font;
    }
}

// Runs its tests once for each alignment in the instantiation below.
class TextAlignment : public ::testing::TestWithParam<TextAlign> {};

// Inside a field 300 wide: left (and start) starts at the gutter, centred
// leaves equal margins, right (and end) ends at width - 2.
TEST_P(TextAlignment, ChineseTextSitsWhereItsAlignmentPutsIt) {
    const int width = 300;
    TextStyle s = style();
    s.align = GetParam();
    TextLayout layout;
    layout.setBoxWidth(width);
    layout.setText(CHINESE, s);
    Canvas canvas = render(layout, width, 40);
    textink::Ink ink = canvas.ink();
    ASSERT_FALSE(ink.blank());
    // ink.right is the last inked column, not the one after it. In a width of 300, ink ending at
    // column 297 leaves 300 - 1 - 297 = 2 free columns.
    int leftMargin = ink.left, rightMargin = width - 1 - ink.right;
    switch (GetParam()) {
    case TextAlign::Left:
    case TextAlign::Start:
        // The ink gets a tolerance because a glyph may begin a little to the side of its origin.
        // The line's own x is exactly the gutter.
        EXPECT_NEAR(ink.left, 2, 2);
        EXPECT_DOUBLE_EQ(layout.line(0).x, 2);
        break;
    case TextAlign::Center:
        EXPECT_NEAR(leftMargin, rightMargin, 2);
        EXPECT_GT(leftMargin, 40);
        break;
    default:
        // Right and End arrive here. Adding 1 turns the inclusive ink edge into an exclusive one,
        // which should fall near 300 - 2 = 298.
        EXPECT_NEAR(ink.right + 1, width - 2, 2);
        EXPECT_NEAR(layout.line(0).x + layout.line(0).width, width - 2, 0.01);
    }
    EXPECT_NEAR(ink.width(), layout.textWidth(), 3);
}

// A laid-out text whose box then narrows or widens places its lines, and
// draws them, as one laid out in that box from the start.
TEST_P(TextAlignment, ABoxWidthChangedAfterTheLayoutPlacesTheLinesAfresh) {
    TextStyle s = style();
    s.align = GetParam();
    const std::string text = std::string(CHINESE) + "\n" + "部落";
    // One width below the first 300 and one above it. Word wrap is off, so the text keeps its two
    // lines in both boxes and just their placement changes.
    for (double width : {120.0, 420.0}) {
        TextLayout changed;
        changed.setBoxWidth(300);
        changed.setText(text, s);
        ASSERT_EQ(changed.numLines(), 2u);
        // The line count has already been read at width 300, so this change meets a finished
        // layout whose positions no longer hold.
        changed.setBoxWidth(width);
        TextLayout fresh;
        fresh.setBoxWidth(width);
        fresh.setText(text, s);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_DOUBLE_EQ(changed.line(i).x, fresh.line(i).x) << width << " line " << i;
            EXPECT_DOUBLE_EQ(changed.caretBox(changed.line(i).begin).x, fresh.caretBox(fresh.line(i).begin).x);
        }
        EXPECT_DOUBLE_EQ(changed.textWidth(), fresh.textWidth());
        const textink::Ink a = render(changed, static_cast<int>(width), 60).ink();
        const textink::Ink b = render(fresh, static_cast<int>(width), 60).ink();
        EXPECT_FALSE(a.blank());
        // Comparing the four edges together catches a layout that reports new positions but still
        // draws at the old ones.
        EXPECT_EQ(std::tie(a.left, a.top, a.right, a.bottom), std::tie(b.left, b.top, b.right, b.bottom)) << width;
    }
}

// Justify is left out because its lines fill the width, which has a test of its own.
INSTANTIATE_TEST_SUITE_P(Aligns, TextAlignment,
                         ::testing::Values(TextAlign::Left, TextAlign::Center, TextAlign::Right, TextAlign::Start,
                                           TextAlign::End));

TEST(TextLayout, WrapsToTheBoxWidthLessTheGutters) {
    TextLayout layout;
    layout.setWordWrap(true);
    layout.setText(LONG_CHINESE, style());
    std::vector<size_t> counts;
    for (double width : {600.0, 300.0, 150.0}) {
        // The text is set once, so the rewrapping comes from the width alone. At 600 the lines may
        // take 600 - 4 = 596 units.
        layout.setBoxWidth(width);
        counts.push_back(layout.numLines());
        EXPECT_LE(layout.textWidth(), width - 4 + 0.01) << width;
        for (size_t i = 0; i + 1 < layout.numLines(); ++i)
            EXPECT_EQ(layout.line(i).end, layout.line(i + 1).begin);  // the lines tile the text
        // Together with the tiling check this shows that no character is lost or doubled at a
        // wrap: the lines join up and the last one reaches the end of the text.
        EXPECT_EQ(layout.line(layout.numLines() - 1).end, layout.content().length());
    }
    EXPECT_LT(counts[0], counts[1]);
    EXPECT_LT(counts[1], counts[2]);

    // The layout still has the loop's last width, 150, so the canvas has the same width. Looking
    // for ink in the last line's rows shows that drawing gets as far as the measured lines do.
    Canvas canvas = render(layout, 150, 400);
    const platform::TextLineInfo& last = layout.line(layout.numLines() - 1);
    EXPECT_FALSE(canvas.ink(96, static_cast<int>(last.y), static_cast<int>(last.y + last.height())).blank());
}

TEST(TextLayout, WithoutWrappingALineRunsPastTheBox) {
    TextLayout layout;
    layout.setBoxWidth(100);
    layout.setText(LONG_CHINESE, style());
    EXPECT_EQ(layout.numLines(), 1u);
    // 96 is the box of 100 less both gutters, so the single line is wider than the space a wrapped
    // one would get.
    EXPECT_GT(layout.textWidth(), 96);
}

TEST(TextLayout, EmptyTextMeasuresZeroButKeepsOneLine) {
    TextLayout layout;
    // The two styles differ on purpose: size 30 for the empty state and 20 with the text. A line
    // taller than 30 then tells that the first was used.
    layout.setEmptyStyle(style("DejaVu Sans", 30));
    layout.setText("", style());
    EXPECT_EQ(layout.textWidth(), 0);
    EXPECT_EQ(layout.textHeight(), 0);
    ASSERT_EQ(layout.numLines(), 1u);
    EXPECT_GT(layout.line(0).height(), 30);  // a caret line in the empty style
    // A threshold of 1 counts even the faintest pixel, so the canvas must be completely untouched.
    EXPECT_TRUE(render(layout, 50, 50).ink(1).blank());
}

// Empty paragraphs are laid out once per style and shared: each layout
// still measures as its own style and box say, alone or between others.
TEST(TextLayout, EmptyLinesFollowTheirOwnStyleAndBox) {
    // Lays out an empty text alone and returns its line height and the x of its caret. The style
    // goes in both as the empty style and with the text, so the two can't disagree.
    auto caretLine = [](double size, TextAlign align, double width, bool wrap) {
        TextStyle s = style("DejaVu Sans", size);
        s.align = align;
        TextLayout layout;
        layout.setWordWrap(wrap);
        layout.setBoxWidth(width);
        layout.setEmptyStyle(s);
        layout.setText("", s);
        const platform::TextLineInfo line = layout.line(0);
        return std::make_tuple(line.height(), layout.caretBox(0).x);
    };
    const auto small = caretLine(20, TextAlign::Left, 100, false);
    const auto large = caretLine(40, TextAlign::Left, 100, false);
    EXPECT_GT(std::get<0>(large), std::get<0>(small) + 15);
    // Asked again after the large one, so a shared empty paragraph that the second call had
    // overwritten would show here.
    EXPECT_EQ(caretLine(20, TextAlign::Left, 100, false), small) << "the same style again";
    // The caret of a centred empty line stands in the middle of its box: 300 / 2 = 150 here and
    // 200 / 2 = 100 next, the second with word wrap on. A position kept from another box would
    // fail one of them.
    EXPECT_NEAR(std::get<1>(caretLine(20, TextAlign::Center, 300, false)), 150, 1);
    EXPECT_NEAR(std::get<1>(caretLine(20, TextAlign::Center, 200, true)), 100, 1);

    TextLayout between;
    between.setText("火\n\n火", style("DejaVu Sans", 40));
    ASSERT_EQ(between.numLines(), 3u);
    // The middle line has no characters, yet must be as tall as the empty text laid out alone at
    // size 40.
    EXPECT_NEAR(between.line(1).height(), std::get<0>(large), 0.01);
    EXPECT_NEAR(between.line(2).y, between.line(1).y + between.line(1).height(), 0.01);
}

TEST(TextLayout, ANulCharacterKeepsTheRestOfTheText) {
    TextLayout layout;
    // The length is given because a string built from the literal alone would stop at the NUL and
    // hold just \"ab\".
    layout.setText(std::string("ab\0cd", 5), style("DejaVu Sans", 20));
    TextLayout plain;
    plain.setText("ab cd", style("DejaVu Sans", 20));
    EXPECT_EQ(layout.line(0).end, 5u);
    // The NUL takes the width of a space, hence the plain text with a space in its place. Unit 4
    // is the final d, which must still have bounds.
    EXPECT_DOUBLE_EQ(layout.textWidth(), plain.textWidth());
    EXPECT_TRUE(layout.charBounds(4));
}

TEST(TextLayout, HeightIsTheLinesWithLeadingBetweenThem) {
    TextLayout plain, spaced;
    TextStyle s = style();
    plain.setText("一\n二\n三", s);
    s.leading = 10;
    spaced.setText("一\n二\n三", s);
    ASSERT_EQ(spaced.numLines(), 3u);
    // Three lines have two gaps, so a leading of 10 adds 2 * 10 = 20. Leading after the last line
    // would make it 30.
    EXPECT_NEAR(spaced.textHeight() - plain.textHeight(), 20, 0.01);
    EXPECT_NEAR(spaced.line(1).y - spaced.line(0).y, plain.line(1).y - plain.line(0).y + 10, 0.01);
    EXPECT_DOUBLE_EQ(spaced.line(0).y, 2);
    // The text height is the sum of the lines without the gutter, although the first line starts
    // at y = 2.
    EXPECT_NEAR(plain.textHeight(), 3 * (plain.line(0).ascent + plain.line(0).descent), 0.01);
}

TEST(TextLayout, IndentMovesOnlyTheFirstLineOfAParagraph) {
    TextStyle s = style();
    s.indent = 24;
    TextLayout layout;
    layout.setWordWrap(true);
    layout.setBoxWidth(200);
    layout.setText(LONG_CHINESE, s);
    ASSERT_GT(layout.numLines(), 1u);
    // The indent adds to the gutter, 2 + 24 = 26, and the wrapped second line goes back to 2.
    EXPECT_NEAR(layout.line(0).x, 2 + 24, 0.01);
    EXPECT_NEAR(layout.line(1).x, 2, 0.01);
}

TEST(TextLayout, CharacterAttributesChangeTheMeasure) {
    // Measures one fixed text, so a difference between two calls comes from the style alone.
    auto widthOf = [](const TextStyle& s) {
        TextLayout l;
        l.setText("Hello world", s);
        return l.textWidth();
    };
    TextStyle regular = style("DejaVu Sans", 20);
    TextStyle bold = regular;
    bold.bold = true;
    TextStyle spaced = regular;
    spaced.letterSpacing = 3;
    TextStyle larger = regular;
    larger.size = 40;
    EXPECT_GT(widthOf(bold), widthOf(regular) + 5);
    EXPECT_NEAR(widthOf(spaced) - widthOf(regular), 10 * 3, 1);  // between 11 characters
    // Doubling the size doubles the advances. The tolerance of 1 leaves room for rounding in the
    // font's metrics.
    EXPECT_NEAR(widthOf(larger), 2 * widthOf(regular), 1);
}

TEST(TextLayout, ARangeInALargerSizeRaisesItsLine) {
    TextLayout layout;
    layout.setText("小大小", style());
    double before = layout.line(0).ascent;
    TextFormat big;
    big.size = 40;
    // The range is half open: [1, 2) is the middle character. One larger character is enough to
    // raise the whole line. Twice the size would about double the ascent, and 1.7 leaves some
    // slack.
    layout.applyFormat(big, 1, 2);
    EXPECT_GT(layout.line(0).ascent, before * 1.7);
}

TEST(TextLayout, PasswordMaskHasTheWidthOfARunOfMaskCharacters) {
    TextLayout masked, stars;
    masked.setMasked(true);
    // The mask has one character per UTF-16 unit: 4 for \"pass\", 2 for the Chinese and 2 for the
    // emoji make the 8 stars below. Counting the emoji once would give 7.
    masked.setText("pass中文😀", style());
    stars.setText("********", style());
    EXPECT_DOUBLE_EQ(masked.textWidth(), stars.textWidth());
    textink::Ink a = render(masked, 300, 40).ink(), b = render(stars, 300, 40).ink();
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
    EXPECT_EQ(masked.content().text(), "pass中文😀");  // only the display is masked
}

TEST(TextLayout, DrawsInTheColourAndWithTheUnderlineOfItsStyle) {
    TextStyle s = style("DejaVu Sans", 30);
    s.color = 0xFF0000;
    TextLayout layout;
    layout.setText("aaa", s);  // no descenders
    const platform::TextLineInfo& l = layout.line(0);
    // Rounding up and adding a row keeps the soft lower edge of the letters out of the rows
    // checked for the underline.
    int belowBaseline = static_cast<int>(std::ceil(l.y + l.ascent)) + 1;
    int lineBottom = static_cast<int>(l.y + l.ascent + l.descent);

    Canvas plain = render(layout, 100, 50);
    EXPECT_TRUE(plain.ink(96, belowBaseline, lineBottom).blank());
    // Glyph edges are blended, so one fully covered pixel is enough. At full alpha the
    // premultiplied value is the plain colour, 0xFFFF0000 for red.
    bool solidRed = false;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) solidRed |= plain.pixel(x, y) == 0xFFFF0000u;
    EXPECT_TRUE(solidRed);

    TextFormat underline;
    underline.underline = true;
    layout.applyFormat(underline, 0, 3);
    // The same rows that were blank before must now hold ink, so the underline is the one thing
    // that can have put it there.
    EXPECT_FALSE(render(layout, 100, 50).ink(96, belowBaseline, lineBottom).blank());
}

TEST(TextLayout, JustifiedLinesFillTheWidthExceptTheLast) {
    const char* text = "the camp fire is the most important thing of the tribe and burns wood every night";
    TextStyle s = style("DejaVu Sans", 16);
    s.align = TextAlign::Justify;
    TextLayout layout;
    layout.setWordWrap(true);
    // 204 less the two gutters gives the 200 that the stretched lines must fill. The last line
    // keeps its natural width, here below 190.
    layout.setBoxWidth(204);
    layout.setText(text, s);
    ASSERT_GT(layout.numLines(), 2u);
    for (size_t i = 0; i + 1 < layout.numLines(); ++i) EXPECT_NEAR(layout.line(i).width, 200, 0.5) << i;
    EXPECT_LT(layout.line(layout.numLines() - 1).width, 190);
}

TEST(TextLayout, MapsCharacterIndicesToPositionsAndBack) {
    TextLayout layout;
    layout.setBoxWidth(200);
    // The units are a 0, b 1, 中 2, the break 3, the emoji 4 and 5, and 文 6, so the length is 7.
    // Index 7 belongs to no character and gives -1 or no bounds below.
    layout.setText("ab中\n😀文", style());
    ASSERT_EQ(layout.numLines(), 2u);
    EXPECT_EQ(layout.lineIndexOfChar(2), 0);
    EXPECT_EQ(layout.lineIndexOfChar(4), 1);
    EXPECT_EQ(layout.lineIndexOfChar(7), -1);
    EXPECT_FALSE(layout.charBounds(3));  // the line break
    EXPECT_FALSE(layout.charBounds(7));

    // Unit 3 is missing because a break has no bounds, and 5 because it is the second half of the
    // emoji.
    for (size_t unit : {0u, 1u, 2u, 4u, 6u}) {
        auto box = layout.charBounds(unit);
        ASSERT_TRUE(box) << unit;
        double cx = box->x + box->width / 2, cy = box->y + box->height / 2;
        EXPECT_EQ(layout.charIndexAt(cx, cy), static_cast<long>(unit));
        // A point near a character's left edge puts the caret before it, one near its right edge
        // after it. After the emoji that is 4 + 2 = 6, never 5, which would split the pair.
        EXPECT_EQ(layout.caretIndexAt(box->x + 1, cy), unit);
        EXPECT_EQ(layout.caretIndexAt(box->x + box->width - 1, cy), unit == 4 ? 6u : unit + 1);
        EXPECT_NEAR(layout.caretBox(unit).x, box->x, 0.01);
    }
    // Right of the text there is no character to hit, but a caret always finds a place: the end of
    // that line, or the end of the text for a point far below.
    EXPECT_EQ(layout.charIndexAt(190, 10), -1);
    EXPECT_EQ(layout.caretIndexAt(190, 10), 3u);  // the end of the first line, before its break
    EXPECT_EQ(layout.caretIndexAt(190, 1000), 7u);
    EXPECT_EQ(layout.lineIndexAt(layout.line(1).y + 1), 1);
    EXPECT_EQ(layout.lineIndexAt(-5), -1);
}

TEST(TextLayout, DrawingFromALaterLineMovesItToTheTop) {
    TextLayout layout;
    layout.setText("中\n中\n中", style());
    textink::Ink all = render(layout, 60, 200).ink();
    textink::Ink scrolled = render(layout, 60, 200, 1).ink();
    double step = layout.line(1).y - layout.line(0).y;
    EXPECT_NEAR(scrolled.bottom, all.bottom - step, 1);
    EXPECT_EQ(scrolled.top, all.top);
}

TEST(TextLayout, KeepsItsLayoutUntilSomethingChanges) {
    TextLayout layout;
    layout.setText("abc", style());
    layout.setBoxWidth(120);
    uint64_t g = layout.generation();
    layout.setText("abc", style());
    layout.setBoxWidth(120);
    // Wrapping is off by default, so this sets the value it already has, like the two calls before
    // it. None of them may cost a new layout.
    layout.setWordWrap(false);
    EXPECT_EQ(layout.generation(), g);
    layout.setText("abd", style());
    EXPECT_NE(layout.generation(), g);
    g = layout.generation();
    layout.setBoxWidth(121);
    EXPECT_NE(layout.generation(), g);
}

}  // namespace

namespace {

// Every line of the layout: where it starts and ends, and where it stands.
std::vector<std::tuple<size_t, size_t, double, double, double>> linesOf(const TextLayout& layout) {
    std::vector<std::tuple<size_t, size_t, double, double, double>> out;
    for (size_t i = 0; i < layout.numLines(); ++i) {
        const auto& l = layout.line(i);
        // Rounded: the same line measured by two layouts may differ in the last bits.
        auto r = [](double v) { return std::round(v * 100) / 100; };
        // Begin and end are compared exactly; rounding applies to the measured values alone.
        out.emplace_back(l.begin, l.end, r(l.x), r(l.y), r(l.width));
    }
    return out;
}

std::string repeated(const std::string& piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(TextLayout, ALongUnbrokenParagraphWrapsIntoFullLinesThatFitTheBox) {
    // 30000 letters and 9000 Chinese characters without a space: the first can break only inside
    // the word, the second between its characters.
    for (const std::string& text : {repeated("abcdefghij", 3000), repeated("篝火部落冬天", 1500)}) {
        TextLayout layout;
        layout.setWordWrap(true);
        layout.setBoxWidth(300);
        layout.setText(text, style());
        const double available = 300 - 2 * TextLayout::GUTTER;
        const size_t n = layout.numLines();
        ASSERT_GT(n, 50u);
        EXPECT_EQ(layout.line(0).begin, 0u);
        EXPECT_EQ(layout.line(n - 1).end, layout.content().length());
        for (size_t i = 0; i + 1 < n; ++i) {
            SCOPED_TRACE("line " + std::to_string(i));
            const auto& l = layout.line(i);
            ASSERT_EQ(l.end, layout.line(i + 1).begin) << "lines follow each other";
            EXPECT_DOUBLE_EQ(layout.line(i + 1).y, l.y + l.height());
            EXPECT_LE(l.width, available + 0.01);
            // Full: the next character would not have fitted.
            EXPECT_GT(l.width + layout.charBounds(l.end)->width, available);
        }
    }
}

TEST(TextLayout, AnEditLaysOutAsTheEditedTextLaidOutAfresh) {
    const std::string words = repeated("the tribe gathers wood ", 60);
    const std::string text = words + repeated("x", 5000) + "\n" + words + "\n\n" + repeated("火", 900);
    struct Edit {
        const char* name;
        size_t begin, end;
        std::string insert;
    };
    const size_t n = platform::utf16Length(text);
    // words is 23 * 60 = 1380 units long, so the run of x covers 1380 to 6379 and its break is
    // unit 6380. Edits at 2000 and 3000 fall inside the run, those at 100 and 700 among the words.
    const Edit edits[] = {
        {"typed at the end", n, n, "y"},
        {"typed in the unbroken run", 2000, 2000, "y"},
        {"a space into the unbroken run", 3000, 3000, " "},
        {"a line break deleted", 1380 + 5000, 1380 + 5001, ""},
        {"a line break inserted", 700, 700, "\n"},
        {"the start replaced", 0, 4, "A"},
        {"a pasted run", 100, 100, repeated("z", 7000)},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        TextLayout edited;
        edited.setWordWrap(true);
        edited.setBoxWidth(400);
        edited.setText(text, style());
        ASSERT_GT(edited.numLines(), 1u);
        edited.replaceText(e.begin, e.end, e.insert, style());
        TextLayout fresh;
        fresh.setWordWrap(true);
        fresh.setBoxWidth(400);
        // The text is read back from the edited layout, so the comparison is about how the same
        // text is laid out by the two ways.
        fresh.setText(edited.content().text(), style());
        EXPECT_EQ(linesOf(edited), linesOf(fresh));
        EXPECT_DOUBLE_EQ(edited.textHeight(), fresh.textHeight());
    }
}

TEST(TextLayout, ATextSetAgainWithMoreAtItsEndLaysOutAsTheWholeText) {
    TextLayout grown;
    grown.setWordWrap(true);
    grown.setBoxWidth(400);
    std::string story;
    for (int turn = 0; turn < 4; ++turn) {
        // Each turn's text begins with the whole of the one before and ends in a break, so what is
        // added starts a new paragraph.
        story += "第" + std::to_string(turn) + "天 " + repeated("名", 400) + " 走进了洞穴。\n";
        grown.setText(story, style());
        ASSERT_GT(grown.numLines(), 1u);
    }
    TextLayout fresh;
    fresh.setWordWrap(true);
    fresh.setBoxWidth(400);
    fresh.setText(story, style());
    EXPECT_EQ(linesOf(grown), linesOf(fresh));
}

}  // namespace

namespace {

// Lines inside long runs of letters and digits are cut from one shaping of
// the run; pango's own wrapping of the same text is the reference, for the
// lines, the positions inside them and what is drawn.
struct RunText {
    const char* name;
    std::string text;
};

// Texts whose runs start, end or are interrupted at awkward places. n has 2500 units and mixed 14
// * 180 = 2520. The smallest text, the last, still has 1001, enough to wrap in the widest box
// used.
std::vector<RunText> runTexts() {
    const std::string n = repeated("n", 2500);
    const std::string mixed = repeated("AVa7To0WyLk9fj", 180);
    return {
        {"one letter", n},
        {"letters and digits with kerning pairs", mixed},
        {"after Chinese, then Chinese", "第3天，" + n + " 走进了洞穴。" + repeated("篝火", 60)},
        {"digits after Chinese open the run", "部落" + repeated("123", 40) + mixed},
        {"lines of a story", repeated("石头" + n.substr(0, 700) + " 走进了洞穴。\n", 3)},
        {"a combining mark splits the run", n.substr(0, 900) + "e\u0301" + n.substr(0, 900)},
        {"emoji between runs", mixed.substr(0, 800) + "😀" + n.substr(0, 800) + "🔥"},
        {"a space near a piece's end", n.substr(0, 1010) + " " + n.substr(0, 1500)},
        {"a run starting near a piece's end", repeated("wood ", 203) + n.substr(0, 1200)},
        {"a break between runs of two words", n.substr(0, 500) + "-" + repeated("Q", 500)},
    };
}

// Box width, font size and weight for one round over the texts.
struct RunCase {
    double box;
    double size;
    bool bold;
};

class LongRunLines : public ::testing::TestWithParam<RunCase> {};

TEST_P(LongRunLines, AreTheLinesPangoWrapsTheTextInto) {
    const RunCase c = GetParam();
    TextStyle s = style("微软雅黑,Helvetica", c.size);
    s.bold = c.bold;
    for (const RunText& t : runTexts()) {
        SCOPED_TRACE(t.name);
        TextLayout cut, wrapped;
        for (TextLayout* l : {&cut, &wrapped}) {
            l->setWordWrap(true);
            l->setBoxWidth(c.box);
            l->setText(t.text, s);
        }
        // The switch is turned off after the text is set and before a line is read, so this
        // layout's lines come from pango's own wrapping.
        wrapped.setShapeLongRunsOnce(false);
        // Stops at a difference, since the checks below use line numbers and units from one layout
        // on both.
        ASSERT_EQ(linesOf(cut), linesOf(wrapped));
        EXPECT_DOUBLE_EQ(cut.textHeight(), wrapped.textHeight());
        const size_t lines = cut.numLines();
        // The first line, two from the middle and the last but one. The texts wrap into at least
        // two lines, so lines - 2 can't go below zero.
        for (size_t i : {size_t{0}, lines / 3, lines / 2, lines - 2}) {
            const auto& line = cut.line(i);
            for (size_t unit : {line.begin, line.end - 1}) {
                SCOPED_TRACE("unit " + std::to_string(unit));
                EXPECT_EQ(cut.caretBox(unit).x, wrapped.caretBox(unit).x);
                // A unit that is a line break has no bounds. Both layouts must agree on that
                // before the values are read.
                ASSERT_EQ(cut.charBounds(unit).has_value(), wrapped.charBounds(unit).has_value());
                if (cut.charBounds(unit)) {
                    EXPECT_EQ(cut.charBounds(unit)->x, wrapped.charBounds(unit)->x);
                }
                const double midY = line.y + line.height() / 2;
                // Positions are compared without a tolerance. One point lies just inside the
                // line's start and the next at its right end, where the caret has to choose
                // between this line and the following one.
                EXPECT_EQ(cut.charIndexAt(line.x + 3, midY), wrapped.charIndexAt(line.x + 3, midY));
                EXPECT_EQ(cut.caretIndexAt(line.x + line.width, midY), wrapped.caretIndexAt(line.x + line.width, midY));
            }
        }
        // Wider than the box: the hyphens at the lines' ends stand in the gutter.
        const int w = static_cast<int>(c.box) + 40, h = 300;
        // Drawing from the middle also covers lines that start inside a run, away from the
        // beginning of its shaping.
        for (size_t first : {size_t{0}, lines / 2}) {
            const Canvas a = render(cut, w, h, first), b = render(wrapped, w, h, first);
            int differing = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) differing += a.pixel(x, y) != b.pixel(x, y);
            EXPECT_EQ(differing, 0) << "drawn from line " << first;
        }
    }
}

// From many characters on a line down to a box of 14, which leaves 14 - 4 = 10 units for text of
// size 12.
INSTANTIATE_TEST_SUITE_P(Boxes, LongRunLines,
                         ::testing::Values(RunCase{900, 12, false}, RunCase{300, 20, false}, RunCase{611.3, 17.5, true},
                                           RunCase{57, 20, false}, RunCase{14, 12, false}));

TEST(TextLayout, ALongRunEditedLaysOutAsTheEditedTextLaidOutAfresh) {
    const std::string text = "第1天，" + repeated("n", 3000) + " 走进了洞穴。\n" + repeated("Ab", 1500);
    const size_t n = platform::utf16Length(text);
    // The first run covers units 4 to 3003 and the text has 6012. So the edits are: inside the
    // first run, right after its first letter, near the end of the second run, and one letter
    // replaced.
    const size_t edits[][2] = {{2000, 2000}, {5, 5}, {n - 10, n - 10}, {1500, 1501}};
    for (const auto& e : edits) {
        SCOPED_TRACE(e[0]);
        TextLayout edited;
        edited.setWordWrap(true);
        edited.setBoxWidth(400);
        edited.setText(text, style());
        ASSERT_GT(edited.numLines(), 10u);
        edited.replaceText(e[0], e[1], "z", style());
        TextLayout fresh;
        fresh.setWordWrap(true);
        fresh.setBoxWidth(400);
        // The fresh layout uses pango's wrapping, so the edited one is held against the reference
        // and not against another cut run.
        fresh.setShapeLongRunsOnce(false);
        fresh.setText(edited.content().text(), style());
        EXPECT_EQ(linesOf(edited), linesOf(fresh));
    }
}

}  // namespace

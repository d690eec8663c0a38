/*
 * Exercises a text field on its own, without a stage: properties are set, then the measured box,
 * lines, formats and scroll position are read back, or the field is drawn into an image and its
 * pixels are examined. The fixture gives each test a fresh field whose default format has a font
 * and a size of 20. Default formats reach only text set afterwards, so tests choose an alignment
 * before they set the text. The numbers assume a gutter of 2 pixels on each side of the box, which
 * is where the 4 in the size checks comes from.
 */
#include "platform/text/TextField.hpp"

#include <gtest/gtest.h>

#include <string>

#include "TextInk.hpp"
#include "platform/core/Containers.hpp"

namespace {

using platform::TextAlign;
using platform::TextField;
using platform::TextFormat;
using platform::Value;
using textink::Canvas;

const char* const PROMPT = "这位原始人你叫什么名字:";
const char* const TEN_LINES = "一\n二\n三\n四\n五\n六\n七\n八\n九\n十";

class TextFieldTest : public ::testing::Test {
protected:
    // The format goes in before any text, so all text a test sets later starts out in this font
    // and size.
    void SetUp() override {
        field = platform::make<TextField>();
        field->setDefaultTextFormat(format());
    }

    // Sets only font and size and returns a new object each time, so a test can change its format
    // without touching another one.
    static std::shared_ptr<TextFormat> format() {
        auto f = platform::make<TextFormat>();
        f->font = "微软雅黑,Helvetica";
        f->size = 20;
        return f;
    }

    // Draws the field through its render hook into a canvas of its box's size.
    Canvas render(double alpha = 1) const {
        // The canvas is exactly as large as the unscaled box, so anything drawn past the box is
        // lost here; a test about clipping needs a larger canvas of its own.
        Canvas canvas(static_cast<int>(field->boxWidth()), static_cast<int>(field->boxHeight()));
        canvas.paint([&](cairo_t* cr) {
            platform::DrawContext ctx;
            ctx.cr = cr;
            ctx.alpha = alpha;
            field->drawContent(ctx);
        });
        return canvas;
    }

    // The format carries nothing but the alignment and relies on the merge into the default format
    // to keep font and size. It must be called before setText, as text already in the field keeps
    // its old format.
    void align(TextAlign a) {
        auto f = platform::make<TextFormat>();
        f->align = a;
        field->setDefaultTextFormat(f);
    }

    std::shared_ptr<TextField> field;
};

TEST_F(TextFieldTest, ANewFieldIsAnEmptyHundredPixelBox) {
    EXPECT_EQ(field->width(), 100);
    EXPECT_EQ(field->height(), 100);
    EXPECT_EQ(field->autoSize(), "none");
    EXPECT_EQ(field->length(), 0);
    EXPECT_EQ(field->textWidth(), 0);
    EXPECT_EQ(field->textHeight(), 0);
    // An empty text still counts as one line, and scroll positions count from 1, so both start at
    // 1 and not at 0.
    EXPECT_EQ(field->numLines(), 1);
    EXPECT_EQ(field->scrollV(), 1);
    EXPECT_EQ(field->maxScrollV(), 1);
    EXPECT_TRUE(field->selectable());
    EXPECT_EQ(field->type(), "dynamic");
    // A threshold of 1 makes even the faintest pixel count as ink.
    EXPECT_TRUE(render().ink(1).blank());
}

TEST_F(TextFieldTest, CentredChineseTextLeavesEqualMarginsInAFieldOfAGivenWidth) {
    field->setWidth(320);
    field->setHeight(40);
    align(TextAlign::Center);
    field->setText(PROMPT);
    textink::Ink ink = render().ink();
    ASSERT_FALSE(ink.blank());
    // The last column is 319, so 319 - ink.right is the empty space to the right of the text.
    EXPECT_NEAR(ink.left, 320 - 1 - ink.right, 2);
    EXPECT_NEAR(ink.width(), field->textWidth(), 3);
}

TEST_F(TextFieldTest, RightAlignedChineseTextEndsAtTheGutter) {
    field->setWidth(320);
    field->setHeight(40);
    align(TextAlign::Right);
    field->setText(PROMPT);
    textink::Ink ink = render().ink();
    ASSERT_FALSE(ink.blank());
    EXPECT_NEAR(ink.right + 1, 320 - 2, 2);
    // The ink may not begin much before 318 less the measured width; the extra 3 allows for the
    // space inside the glyph boxes.
    EXPECT_GT(ink.left, 320 - 2 - field->textWidth() - 3);
}

TEST_F(TextFieldTest, AutoSizeFitsTheBoxToTheTextAndKeepsItsSide) {
    struct Case {
        const char* mode;
        double anchor;  // 0 keeps the left edge, 0.5 the centre, 1 the right edge
    };
    // One anchor formula serves all three modes: x + anchor * width is the point that must stay
    // put when the width changes.
    const Case cases[] = {{"left", 0}, {"center", 0.5}, {"right", 1}};
    for (const Case& c : cases) {
        field = platform::make<TextField>();
        field->setDefaultTextFormat(format());
        field->setX(50);
        // With x at 50 and the initial width of 100, this is 50 for left, 100 for center and 150
        // for right.
        double anchored = 50 + c.anchor * field->width();
        field->setAutoSize(c.mode);
        EXPECT_EQ(field->width(), 4) << c.mode;  // an empty text is all gutter
        double before = field->x() + c.anchor * field->width();
        // Shrinking from 100 to 4 moves x as well: to 98 for center (98 + 2 = 100) and to 146 for
        // right (146 + 4 = 150).
        EXPECT_NEAR(before, anchored, 1e-9) << c.mode;
        field->setText(PROMPT);
        EXPECT_NEAR(field->width(), field->textWidth() + 4, 1e-9) << c.mode;
        EXPECT_NEAR(field->height(), field->textHeight() + 4, 1e-9) << c.mode;
        // Growing to fit the text must hold the same point that shrinking held.
        EXPECT_NEAR(field->x() + c.anchor * field->width(), before, 1e-9) << c.mode;
    }
    EXPECT_THROW(field->setAutoSize("top"), platform::ArgumentError);
}

TEST_F(TextFieldTest, AutoSizeWithWrappingGrowsOnlyTheHeight) {
    field->setWidth(120);
    // Wrapping is on before auto-size, so the width of 120 is not fitted to the still empty text,
    // which would leave only the gutters.
    field->setWordWrap(true);
    field->setAutoSize("left");
    field->setText(PROMPT);
    EXPECT_EQ(field->width(), 120);
    EXPECT_GT(field->numLines(), 1);
    EXPECT_NEAR(field->height(), field->textHeight() + 4, 1e-9);
}

TEST_F(TextFieldTest, RangeFormatsLastUntilTheTextIsSetAgain) {
    field->setText("abcdef");
    auto bold = platform::make<TextFormat>();
    bold->bold = true;
    // Ranges are half open: this covers characters 0, 1 and 2 and leaves 3 to 5 as they were.
    field->setTextFormat(*bold, 0, 3);
    EXPECT_EQ(field->getTextFormat(0, 3)->bold, true);
    // Without a range the whole text is read, and an attribute that differs within it comes back
    // unset, which is not the same as false. The size is alike everywhere and so keeps its value.
    EXPECT_FALSE(field->getTextFormat()->bold);  // mixed over the whole text
    EXPECT_EQ(field->getTextFormat(3)->bold, false);
    EXPECT_EQ(field->getTextFormat()->size, 20);

    // A start without an end means that one character, so 4 turns bold and 5 does not.
    field->setTextFormat(*bold, 4);  // one character
    EXPECT_EQ(field->getTextFormat(4)->bold, true);
    EXPECT_EQ(field->getTextFormat(5)->bold, false);

    // Setting even the same string drops the range formats and puts the whole text back into the
    // default format.
    field->setText("abcdef");
    EXPECT_EQ(field->getTextFormat()->bold, false);
}

TEST_F(TextFieldTest, RangesOutsideTheTextAreRefused) {
    auto bold = platform::make<TextFormat>();
    bold->bold = true;
    field->setTextFormat(*bold);  // the whole of an empty text: nothing to do
    // An explicit index 0 asks for a character that an empty text does not have, while the call
    // without a range above is accepted.
    EXPECT_THROW(field->setTextFormat(*bold, 0), platform::RangeError);
    field->setText("abc");
    // An end past the length of 3, an end before its start and a negative start are each refused;
    // an end equal to the length is allowed, as the last call shows.
    EXPECT_THROW(field->setTextFormat(*bold, 2, 4), platform::RangeError);
    EXPECT_THROW(field->setTextFormat(*bold, 2, 1), platform::RangeError);
    EXPECT_THROW(field->getTextFormat(-2, 1), platform::RangeError);
    EXPECT_NO_THROW(field->setTextFormat(*bold, 0, 3));
}

TEST_F(TextFieldTest, TheDefaultFormatMergesAndAppliesToNewTextOnly) {
    field->setText("old");
    auto red = platform::make<TextFormat>();
    red->color = 0xFF0000u;
    field->setDefaultTextFormat(red);
    auto d = field->defaultTextFormat();
    EXPECT_EQ(d->color, 0xFF0000u);
    EXPECT_EQ(d->font, "微软雅黑,Helvetica");  // unset in the new format: kept
    EXPECT_EQ(d->align, TextAlign::Left);      // every attribute is set
    // The text set before the change keeps its colour 0; only the default for later text became
    // red.
    EXPECT_EQ(field->getTextFormat()->color, 0u);

    // Appending keeps the formats already in the text and gives the added part the current
    // default, so the two halves differ in colour.
    field->appendText("new");
    EXPECT_EQ(field->text(), "oldnew");
    EXPECT_EQ(field->getTextFormat(0, 3)->color, 0u);
    EXPECT_EQ(field->getTextFormat(3, 6)->color, 0xFF0000u);
    field->setText("all");
    EXPECT_EQ(field->getTextFormat()->color, 0xFF0000u);

    d->color = 0x00FF00u;  // a copy: the field keeps its own
    EXPECT_EQ(field->defaultTextFormat()->color, 0xFF0000u);
}

TEST_F(TextFieldTest, LengthCountsSixteenBitUnits) {
    // The first character takes one unit and the emoji a surrogate pair, so the length is 1 + 2 =
    // 3.
    field->setText("中😀");
    EXPECT_EQ(field->length(), 3);
    field->appendText("a");
    EXPECT_EQ(field->length(), 4);
    EXPECT_EQ(field->getLineLength(0), 4);
}

TEST_F(TextFieldTest, WrappingBreaksLinesAtTheFieldWidth) {
    field->setWordWrap(true);
    field->setText("篝火是部落最重要的资源，每晚消耗2根柴火，千万不能让火熄灭！");
    field->setWidth(300);
    int wide = field->numLines();
    // The text is not set again, so the narrower width alone has to break the lines anew.
    field->setWidth(120);
    int narrow = field->numLines();
    EXPECT_GT(narrow, wide);
    textink::Ink ink = render().ink();
    EXPECT_LE(ink.right, 120 - 2);
    EXPECT_EQ(field->getLineText(0).size() + field->getLineText(1).size(),
              field->text().substr(0, field->getLineText(0).size() + field->getLineText(1).size()).size());
    // The second line starts right where the first one ends, so no unit is lost or counted twice
    // at a soft break.
    EXPECT_EQ(field->getLineOffset(1), field->getLineLength(0));
}

TEST_F(TextFieldTest, TextBeyondTheBoxIsClipped) {
    field->setWidth(80);
    field->setHeight(30);
    field->setText("篝火是部落最重要的资源");
    EXPECT_GT(field->textWidth(), 80);
    // Larger than the 80 by 30 box, so that text spilling over its edge would show up as ink.
    Canvas wide(200, 60);
    wide.paint([&](cairo_t* cr) {
        platform::DrawContext ctx;
        ctx.cr = cr;
        field->drawContent(ctx);
    });
    textink::Ink ink = wide.ink(1);
    EXPECT_LT(ink.right, 80);
    EXPECT_LT(ink.bottom, 30);
}

TEST_F(TextFieldTest, ScrollsByLinesWithinItsBounds) {
    field->setHeight(80);
    field->setText(TEN_LINES);
    ASSERT_EQ(field->numLines(), 10);
    int shown = field->bottomScrollV();
    EXPECT_GT(shown, 1);
    EXPECT_LT(shown, 10);
    EXPECT_EQ(field->maxScrollV(), 10 - shown + 1);

    int scrolls = 0;
    field->addEventListener(TextField::SCROLL, platform::Callback::lambda([&scrolls](const Value&) { ++scrolls; }));
    // Values past the end are clamped to maxScrollV. The second call below then changes nothing
    // and must not send another event, so the count stays at 1.
    field->setScrollV(100);
    EXPECT_EQ(field->scrollV(), field->maxScrollV());
    EXPECT_EQ(field->bottomScrollV(), 10);
    field->setScrollV(100);
    EXPECT_EQ(scrolls, 1);

    // Scroll positions count from 1 and line indices from 0, hence the - 1. Positions are given as
    // scrolled, so the top visible line sits at the gutter, y = 2.
    EXPECT_NEAR(field->getLineMetrics(field->scrollV() - 1).y, 2, 1e-9);
    auto first = field->getCharBoundaries(field->getLineOffset(field->scrollV() - 1));
    ASSERT_TRUE(first);
    EXPECT_NEAR(first->y, 2, 1e-9);
    // The way back must undo the same scroll offset: a point just inside the first visible
    // character gives that character's index in the whole text.
    EXPECT_EQ(field->getCharIndexAtPoint(first->x + 2, first->y + 2), field->getLineOffset(field->scrollV() - 1));

    field->setText("一\n二");
    EXPECT_EQ(field->scrollV(), 1);  // a shorter text pulls the scroll back
}

TEST_F(TextFieldTest, ScrolledTextDrawsFromItsTopLine) {
    field->setHeight(80);
    field->setText("中\n中\n中\n中\n中\n中");
    textink::Ink top = render().ink();
    field->setScrollV(field->maxScrollV());
    textink::Ink scrolled = render().ink();
    // All lines hold the same glyph, so whichever line is on top must put its ink at the same
    // height.
    EXPECT_EQ(scrolled.top, top.top);
    EXPECT_GT(field->scrollV(), 1);
}

TEST_F(TextFieldTest, PasswordFieldsShowOneMaskPerUnit) {
    field->setDisplayAsPassword(true);
    field->setText("秘密pass");
    auto stars = platform::make<TextField>();
    stars->setDefaultTextFormat(format());
    // The two Chinese characters and the four letters make 6 units, so six stars are the expected
    // display.
    stars->setText("******");
    EXPECT_DOUBLE_EQ(field->textWidth(), stars->textWidth());
    textink::Ink a = render().ink();
    // render draws the member field, so the two are swapped to draw the stars; from here on stars
    // is the password field.
    std::swap(field, stars);
    textink::Ink b = render().ink();
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
    EXPECT_EQ(stars->text(), "秘密pass");
}

TEST_F(TextFieldTest, BackgroundAndBorderFillTheBox) {
    field->setWidth(40);
    field->setHeight(20);
    // With background and border off, a pixel of an empty field stays fully transparent.
    EXPECT_EQ(render().pixel(20, 10), 0u);
    field->setBackground(true);
    field->setBackgroundColor(0x336699);
    field->setBorder(true);
    field->setBorderColor(0xFF0000);
    Canvas c = render();
    EXPECT_EQ(c.pixel(20, 10), 0xFF336699u);
    EXPECT_EQ(c.pixel(0, 10), 0xFFFF0000u);
    // The far corner pixel of the 40 by 20 box has the border colour, so the border lies inside
    // the box and does not enlarge it.
    EXPECT_EQ(c.pixel(39, 19), 0xFFFF0000u);
    // Half of 255 is 127.5, so rounding either way is accepted.
    EXPECT_NEAR(render(0.5).alpha(20, 10), 128, 1);
}

TEST_F(TextFieldTest, KindsAndLimitsAreKeptForTheEditor) {
    field->setType("input");
    EXPECT_TRUE(field->editable());
    // type and editable are two views of one state: turning editing off makes the type read
    // dynamic again.
    field->setEditable(false);
    EXPECT_EQ(field->type(), "dynamic");
    EXPECT_THROW(field->setType("static"), platform::ArgumentError);
    // A negative limit is clamped to 0 instead of being refused.
    field->setMaxChars(-3);
    EXPECT_EQ(field->maxChars(), 0);
    field->setMaxChars(10);
    EXPECT_EQ(field->maxChars(), 10);
    EXPECT_FALSE(field->restrict());
}

TEST_F(TextFieldTest, SettingTheWidthOfAScaledFieldSetsItsBox) {
    field->setScaleX(2);
    field->setWidth(300);
    // The width asked for is the scaled one: 300 at scale 2 gives a box of 150, and the scale
    // itself stays as it was.
    EXPECT_EQ(field->boxWidth(), 150);
    EXPECT_NEAR(field->width(), 300, 1e-9);
    EXPECT_EQ(field->scaleX(), 2);
}

TEST_F(TextFieldTest, ChangesOfWhatIsDrawnRenewTheContentStamp) {
    field->setText("a");
    uint64_t stamp = field->contentStamp();
    // Setting an equal default format and the same text must keep the stamp, as the picture is the
    // same.
    field->setDefaultTextFormat(format());  // a redraw that changes nothing
    field->setText("a");
    EXPECT_EQ(field->contentStamp(), stamp);
    field->setText("b");
    EXPECT_NE(field->contentStamp(), stamp);
    stamp = field->contentStamp();
    // A range format renews the stamp even though it repeats the font and size the text already
    // has.
    field->setTextFormat(*format());
    EXPECT_NE(field->contentStamp(), stamp);
    stamp = field->contentStamp();
    field->setBackground(true);
    EXPECT_NE(field->contentStamp(), stamp);
}

TEST_F(TextFieldTest, PropertiesAndMethodsWorkByName) {
    Value f(field);
    auto config = platform::makeObject();
    config->set("text", "你好");
    config->set("wordWrap", true);
    config->set("width", 200);
    // Each key is a property name, and plain values are converted to what the property holds; a
    // restrict that was unset becomes a string.
    config->set("restrict", "a-z");
    platform::applyConfig(f, Value(config));
    EXPECT_EQ(field->text(), "你好");
    EXPECT_TRUE(field->wordWrap());
    EXPECT_EQ(field->boxWidth(), 200);
    EXPECT_EQ(field->restrict(), "a-z");
    EXPECT_EQ(platform::getProperty(f, "length").toNumber(), 2);

    auto bold = platform::make<TextFormat>();
    bold->bold = true;
    // The bold format and a start index without an end, so only the first of the two characters
    // becomes bold.
    const Value args[] = {Value(bold), 0};
    platform::callMethod(f, "setTextFormat", args);
    EXPECT_EQ(field->getTextFormat(0)->bold, true);
    Value whole = platform::callMethod(f, "getTextFormat");
    ASSERT_TRUE(whole.as<TextFormat>());
    EXPECT_FALSE(whole.as<TextFormat>()->bold);  // mixed over both characters

    // Setting the default by name merges just like the direct call: bold is added and the size of
    // 20 stays.
    platform::setProperty(f, "defaultTextFormat", Value(bold));
    EXPECT_EQ(field->defaultTextFormat()->bold, true);
    EXPECT_EQ(field->defaultTextFormat()->size, 20);
}

}  // namespace

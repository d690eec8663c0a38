// The label: its two boxes, automatic size, alignment codes, its own format
// applied at every redraw, colour at once, and "change" only on a change.

#include <cmath>
#include <string>
#include <vector>

#include "ControlStage.hpp"
#include "platform/core/Containers.hpp"
#include "platform/display/Sprite.hpp"
#include "vornui/components/Label.hpp"
#include "vornui/components/TextArea.hpp"
#include "vornui/components/TextInput.hpp"

namespace {

using platform::make;
using platform::TextAlign;
using platform::Value;
using vornui::components::Label;
using vornui::components::TextArea;
using vornui::components::TextInput;

// On 1136 × 640 the "minLength" scale is 640 / 768.
constexpr double S = 640.0 / 768.0;

// Every test starts on a fresh stage. Text and format changes other than colour reach the inner
// textField in a render pass, so a test must call pass() before it reads their effect there, and
// must leave it out to show that a change is still waiting.
class LabelTest : public vornui_testing::ControlStage {
protected:
    void SetUp() override { open(1136, 640); }

    // Runs one pass after adding the label, so the caller gets it with its size, field position
    // and text already in place. Properties set on the returned label need another pass().
    std::shared_ptr<Label> onStage(std::shared_ptr<Label> label) {
        stage().addChild(label);
        pass();
        return label;
    }

    static Value config(const char* key, Value value) {
        auto o = make<platform::Object>();
        o->set(key, std::move(value));
        return Value(o);
    }
};

TEST_F(LabelTest, TheConstructorsTextIsShownAndWinsOverTheConfiguration) {
    EXPECT_EQ(make<Label>()->text(), "Label");
    // An empty string counts as a given text: "" still wins over the configuration, while leaving
    // the argument out gives the default "Label".
    EXPECT_EQ(make<Label>("", config("text", "from the configuration"))->text(), "");
    EXPECT_EQ(make<Label>("第1天", config("text", "from the configuration"))->text(), "第1天");
    EXPECT_EQ(make<TextInput>()->text(), "textInput");
    EXPECT_EQ(make<TextArea>()->text(), "");
}

TEST_F(LabelTest, ALabelMadeInCodeIsAHundredWideAndSixtyTimesScaleHighWithAFieldAsWide) {
    auto label = onStage(make<Label>("一段很长很长很长很长很长的文字"));
    // The width of 100 is taken as it is and only the height is scaled: 60 × 640 / 768 = 50.
    EXPECT_DOUBLE_EQ(label->width(), 100);
    EXPECT_DOUBLE_EQ(label->height(), 60 * S);
    EXPECT_DOUBLE_EQ(label->textField->width(), 100) << "a long text is clipped by the field";
    // The text has to measure wider than the field, or the width check above would hold without
    // clipping anything.
    EXPECT_GT(label->textField->textWidth(), 100);
}

TEST_F(LabelTest, AutoSizeFitsFieldAndBoxToTheTextWithATwoPixelGutter) {
    auto label = make<Label>("原始人 Kaldora");
    label->setAutoSize(true);
    onStage(label);
    // The gutter is two pixels on each side, so 4 per axis. The expected size comes from the
    // measured text, which keeps the test independent of the font's metrics.
    const double w = label->textField->textWidth() + 4, h = label->textField->textHeight() + 4;
    EXPECT_DOUBLE_EQ(label->textField->width(), w);
    EXPECT_DOUBLE_EQ(label->textField->height(), h);
    EXPECT_DOUBLE_EQ(label->width(), w);
    EXPECT_DOUBLE_EQ(label->height(), h);
    EXPECT_EQ(label->textField->x(), 0);
    EXPECT_EQ(label->textField->y(), 0);
}

TEST_F(LabelTest, WithoutAnExplicitHeightAnEmptyLabelIsNoHighAndATextedOneIsItsContentsHeight) {
    struct Case {
        double height;
        const char* text;
        bool zero;
    };
    // NAN stands for a height that was not set. The three cases expect 0 for no height and no
    // text, the content height for a text alone, and 50 for a set height even though the text is
    // empty.
    const Case cases[] = {{NAN, "", true}, {NAN, "火", false}, {50, "", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.height));
        auto label = make<Label>(c.text);
        label->setHeight(c.height);
        label->setBottom(0);  // the layout reads the height
        onStage(label);
        // The zero flag is tested first because that case also has a NaN height and would
        // otherwise fall into the content height branch. The NaN has to be found with isnan, since
        // it compares unequal even to itself.
        if (c.zero)
            EXPECT_EQ(label->height(), 0);
        else if (std::isnan(c.height))
            EXPECT_DOUBLE_EQ(label->height(), label->contentHeight());
        else
            EXPECT_DOUBLE_EQ(label->height(), c.height);
        // Taking the label off keeps the next case alone on the stage.
        label->remove();
    }
}

TEST_F(LabelTest, ChangeIsSentOnlyForADifferentTextAndNoTextCountsAsOne) {
    auto label = onStage(make<Label>("猎人"));
    // The recorder is attached after the first pass, so the log holds only what the calls below
    // send.
    label->addEventListener("change", recorder());
    label->setText(Value("猎人"));
    EXPECT_TRUE(log.empty());
    // This has to be read before the next setText, because a different text does wait for a pass.
    EXPECT_EQ(vornui::VornUI::render().pendingCount(), 0u) << "the same text defers nothing";
    label->setText(Value("猎人们"));
    // A null text reads back as "", which differs from the text before it and so sends the second
    // "change".
    label->setText(Value(nullptr));
    EXPECT_EQ(log, (std::vector<std::string>{"change:-", "change:-"}));
    EXPECT_EQ(label->text(), "");
}

// A code with one letter leaves the other axis centred: "T" is top and horizontally centred, "L"
// is left and vertically in the middle, "C" is centred both ways.
struct AlignCase {
    const char* code;
    TextAlign textAlign;
    const char* vertical;  // "top", "middle", "bottom"
};

TEST_F(LabelTest, AlignPlacesTheFieldVerticallyAndAlignsTheTextInIt) {
    const AlignCase cases[] = {{"TL", TextAlign::Left, "top"},     {"T", TextAlign::Center, "top"},
                               {"TR", TextAlign::Right, "top"},    {"L", TextAlign::Left, "middle"},
                               {"C", TextAlign::Center, "middle"}, {"R", TextAlign::Right, "middle"},
                               {"BL", TextAlign::Left, "bottom"},  {"B", TextAlign::Center, "bottom"},
                               {"BR", TextAlign::Right, "bottom"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        auto label = make<Label>("冬天");
        label->setSize(300, 200);
        label->setAlign(c.code);
        onStage(label);
        const auto& field = *label->textField;
        // The height left over beside the field. A field 40 high would leave 160, giving y = 0 for
        // top, 80 for middle and 160 for bottom.
        const double free = 200 - field.height();
        const double expectedY = std::string(c.vertical) == "top" ? 0 : std::string(c.vertical) == "middle" ? free / 2 : free;
        EXPECT_DOUBLE_EQ(field.y(), expectedY);
        // The field keeps x = 0 and the full 300 whatever the code; horizontal alignment is done
        // by the text format inside it, not by moving the field.
        EXPECT_EQ(field.x(), 0);
        EXPECT_DOUBLE_EQ(field.width(), 300);
        EXPECT_EQ(field.getTextFormat()->align, c.textAlign);
        label->remove();
    }
}

TEST_F(LabelTest, MarkupReadsAsTheRuntimesFormAndWrittenMarkupShowsAsWritten) {
    auto label = onStage(make<Label>("a<b & 火"));
    const std::string markup = label->htmlText();
    EXPECT_NE(markup.find("a&lt;b &amp; 火"), std::string::npos) << markup;
    // rfind with position 0 can match only at the very start, so this checks that the markup
    // begins with the paragraph tag.
    EXPECT_EQ(markup.rfind("<P ALIGN=", 0), 0u) << markup;
    EXPECT_NE(markup.find("SIZE=\"27\""), std::string::npos) << markup;
    label->addEventListener("change", recorder());
    // Writing back exactly what htmlText() returned must count as no change, although the string
    // differs from the plain text because "<" and "&" are written as entities.
    label->setHtmlText(Value(markup));
    EXPECT_TRUE(log.empty()) << "the same markup changes nothing";
    label->setHtmlText(Value("<B>粗</B>"));
    pass();
    // The tags are not parsed: they become part of the visible text, and text() returns them
    // literally.
    EXPECT_EQ(label->text(), "<B>粗</B>");
    EXPECT_EQ(log, (std::vector<std::string>{"change:-"}));
}

TEST_F(LabelTest, ColourReachesTheWholeVisibleTextBeforeAnyPass) {
    auto label = onStage(make<Label>("篝火"));
    label->setColor(0xFF0000);
    // The range covers both characters, and no pass has run since setColor. Colour goes straight
    // to the field, unlike size, weight and font, which wait for the redraw.
    EXPECT_EQ(label->textField->getTextFormat(0, 2)->color, 0xFF0000u);
    EXPECT_EQ(vornui::VornUI::render().pendingCount(), 0u);
}

TEST_F(LabelTest, ARangeFormatLastsUntilTheNextRedraw) {
    auto label = onStage(make<Label>("今天很冷啊"));
    auto bold = make<platform::TextFormat>();
    bold->bold = true;
    // The end index is exclusive: 0 to 3 makes the first three of the five characters bold, and 3
    // to 5 stays as it was.
    label->setTextFormat(bold, 0, 3);
    EXPECT_EQ(label->getTextFormat(0, 3)->bold, true);
    EXPECT_EQ(label->getTextFormat(3, 5)->bold, false);
    label->setIndent(1);  // any format change redraws in the next pass
    pass();
    // The redraw puts the label's own format over the whole text, so formatting set on a range is
    // lost. Code that needs it has to set it again after each redraw.
    EXPECT_EQ(label->getTextFormat(0, 3)->bold, false);
}

TEST_F(LabelTest, FormatChangesBetweenPassesCostOneRedrawWithAllOfThemInPlace) {
    auto label = onStage(make<Label>("食物"));
    const auto before = label->textField->getTextFormat()->size;
    label->setFontSize(40);
    label->setBold(true);
    label->setFont("微软雅黑");
    EXPECT_EQ(label->textField->getTextFormat()->size, before) << "nothing is redrawn before the pass";
    // Guards the check above: if the size had been 40 from the start, an early redraw would go
    // unnoticed.
    EXPECT_NE(before, 40);
    pass();
    auto f = label->textField->getTextFormat();
    EXPECT_EQ(f->size, 40);
    EXPECT_EQ(f->bold, true);
    EXPECT_EQ(f->font, "微软雅黑");
}

TEST_F(LabelTest, ATextInputsBackgroundShowsFromTheStartALabelsDoesNot) {
    EXPECT_FALSE(make<Label>()->bgSkin()->visible());
    auto input = make<TextInput>();
    ASSERT_TRUE(input->bgSkin());
    EXPECT_TRUE(input->bgSkin()->visible());
    // The background has to be the lowest child so that it lies behind the text field.
    EXPECT_EQ(input->getChildIndex(input->bgSkin()), 0);
}

TEST_F(LabelTest, ControlsMadeByNameTakeTheirPropertiesFromAConfigurationObject) {
    auto o = make<platform::Object>();
    o->set("width", Value(300.0));
    o->set("align", Value("R"));
    // In the configuration "size" is the font size, not a dimension of the box; it comes back
    // below as the format's size, while "width" sets the box.
    o->set("size", Value(20.0));
    o->set("color", Value(0xFF0000u));
    o->set("maxChars", Value(10));
    const platform::ClassRecord* record = platform::classByName("vornui.components::TextInput");
    ASSERT_TRUE(record);
    // The arguments follow the constructor's order, text first and then the configuration object.
    const Value made = record->construct(std::vector<Value>{Value("名字"), Value(o)});
    auto input = made.as<TextInput>();
    ASSERT_TRUE(input);
    onStage(input);
    EXPECT_EQ(input->text(), "名字");
    EXPECT_DOUBLE_EQ(input->width(), 300);
    EXPECT_EQ(input->textField->maxChars(), 10);
    auto f = input->textField->getTextFormat();
    EXPECT_EQ(f->align, TextAlign::Right);
    EXPECT_EQ(f->size, 20);
    EXPECT_EQ(f->color, 0xFF0000u);
    // The property can also be read by the name it was configured with, here through the generic
    // value rather than the typed pointer.
    EXPECT_EQ(platform::getProperty(made, "size").toNumber(), 20);
}

// Pixels: Chinese text centred over the label's width in a plain node.
TEST_F(LabelTest, CentredChineseTextInAPlainNodeIsCentredOverTheGivenWidth) {
    auto holder = make<platform::Sprite>();
    holder->setX(100);
    holder->setY(50);
    stage().addChild(holder);
    auto label = make<Label>("这位原始人");
    label->setX(200);
    label->setY(100);
    label->setWidth(400);
    label->setAlign("C");
    holder->addChild(label);
    pass();
    // Keeps only pixels that are not fully transparent and have a low red value, so the measured
    // box encloses the dark glyphs and not the light background.
    auto dark = [](uint32_t p) { return (p >> 24) > 0 && vornui_testing::red(p) < 96; };
    auto box = ink(0, 0, 1136, 640, dark);
    ASSERT_FALSE(box.empty());
    // Holder 100, label 200 and half of the width 400 add up to 500. The label therefore spans 300
    // to 700 on the stage, which are the limits checked next.
    EXPECT_NEAR(box.centerX(), 100 + 200 + 200, 2.0);
    EXPECT_GT(box.left, 300);
    EXPECT_LT(box.right, 700);
    // The field is centred in the 60·s box.
    EXPECT_NEAR(box.centerY(), 50 + 100 + 30 * S, 4.0);
}

}  // namespace

namespace {

TEST_F(LabelTest, TextsSetAndAppendedBetweenPassesReachTheFieldOnceInThePass) {
    // setText replaces whatever is pending and appendText extends it: "第2天，下雪了" is thrown away by
    // the second setText, and the last append works on "第3天". Had it read the field instead, the
    // result would begin with "第1天".
    auto label = onStage(make<Label>("第1天"));
    label->setText(Value("第2天"));
    label->appendText("，下雪了");
    label->setText(Value("第3天"));
    label->appendText("，天晴");
    EXPECT_EQ(label->textField->text(), "第1天") << "the field waits for the pass";
    pass();
    EXPECT_EQ(label->textField->text(), "第3天，天晴");
    EXPECT_EQ(label->text(), "第3天，天晴");
}

}  // namespace

// The second-generation label beside the first: its box, its format and
// scale from the first root, its anchoring, the style function it does not
// take, and the name entry screen's two labels inside a first-generation page.

#include <cmath>
#include <memory>
#include <string>

#include "GenerationStage.hpp"
#include "platform/core/Containers.hpp"
#include "vornUI2/components/Label.hpp"
#include "vornui/VornTheme.hpp"
#include "vornui/components/Label.hpp"
#include "vornui/components/Page.hpp"

namespace {

using platform::make;
using platform::Value;
using vornUI2_testing::Generation;
using Label1 = vornui::components::Label;
using Label2 = vornUI2::components::Label;

// Both branches come back as a Label1 pointer, which compiles only because Label2 derives from
// Label1. The tests can therefore treat the two generations alike after creation.
std::shared_ptr<Label1> makeLabel(Generation g, const std::string& text, Value config = nullptr) {
    if (g == Generation::First) return make<Label1>(text, config);
    return make<Label2>(text, config);
}

Value object(std::initializer_list<std::pair<const char*, Value>> entries) {
    auto o = std::make_shared<platform::Object>();
    for (const auto& [key, value] : entries) o->set(key, value);
    return Value(o);
}

class LabelGenerations : public vornUI2_testing::GenerationStage {
protected:
    // The vertical middle of the label's text field in stage pixels.
    static double fieldMiddle(const Label1& label) {
        // The field's y is relative to the label, so the sum is a stage position only while the
        // label's parent sits unscaled at the stage's origin, as the pages here do.
        return label.y() + label.textField->y() + label.textField->height() / 2;
    }
};

TEST_F(LabelGenerations, BoxWithoutSizeIs100Square_FirstIs60ScaleHigh) {
    struct Case {
        int stageWidth;
        const char* method;  // of the first root's theme; "" for none
        double scale;
    };
    // Each round opens the stage again. Under "width" the scale is 2048 / 1024 = 2, while the
    // empty method leaves it at 1.
    for (const Case& c : {Case{1024, "", 1}, Case{2048, "width", 2}}) {
        open(c.stageWidth, 768, c.method);
        for (Generation g : {Generation::First, Generation::Second}) {
            SCOPED_TRACE(std::string(nameOf(g)) + " generation, scale " + std::to_string(c.scale));
            auto label = makeLabel(g, "文字");
            // Read before the label is on the stage and compared with the same number as after the
            // pass, so the default box must exist from construction and not wait for layout.
            const double highBefore = label->height();
            EXPECT_EQ(label->width(), 100);
            stage().addChild(label);
            pass();
            EXPECT_EQ(label->width(), 100);
            // At scale 2 the first generation gives 60 * 2 = 120 and the second stays at 100. The
            // width is 100 in both generations at either scale.
            const double expectedHigh = g == Generation::First ? 60 * c.scale : 100;
            EXPECT_DOUBLE_EQ(highBefore, expectedHigh);
            EXPECT_DOUBLE_EQ(label->height(), expectedHigh);
            // Both generations size the text from the first root's scale.
            EXPECT_DOUBLE_EQ(label->fontSize(), 32 * c.scale);
        }
    }
}

TEST_F(LabelGenerations, WithoutThemeTakesTheRootsDefaultFormat) {
    open(1024, 768, "");
    // The second root is not initialised in this test, so the format checked below cannot come
    // from a second theme. The alignment stays unset instead of getting a default value.
    auto label = makeLabel(Generation::Second, "x");
    EXPECT_EQ(label->font(), "");
    EXPECT_EQ(label->fontSize(), 32);
    EXPECT_EQ(label->color(), 0x000000u);
    EXPECT_FALSE(label->format()->align.has_value());
}

TEST_F(LabelGenerations, FirstThemesLabelStyleReachesOnlyTheFirstGeneration) {
    open(1136, 640);
    initSecond("dpi");
    auto first = makeLabel(Generation::First, "x");
    auto second = makeLabel(Generation::Second, "x");
    // The first theme's style function gives its primary font ...
    EXPECT_EQ(first->font(), theme()->primaryTextFormat->font.value());
    // ... the second label keeps the root's "label" format, and nothing
    // installs a style function of its own class.
    EXPECT_EQ(second->font(), vornui::VornTheme::TEMPLATE_FONT);
    // This has to be checked before the next line installs a factory for the class.
    EXPECT_FALSE(Label2::defaultStyleFactory());
    // A factory set on Label2 styles labels made from then on and is kept apart from the first
    // generation's, so the Label1 made last does not get this colour.
    Label2::setDefaultStyleFactory([](const auto& c) { std::static_pointer_cast<Label1>(c)->setColor(0x123456); });
    EXPECT_EQ(makeLabel(Generation::Second, "x")->color(), 0x123456u);
    EXPECT_NE(makeLabel(Generation::First, "x")->color(), 0x123456u);
}

TEST_F(LabelGenerations, BottomAnchorPutsTheTextHigherInTheSecond) {
    open(2048, 768, "width");  // first root's scale 2
    auto p = page();
    for (Generation g : {Generation::First, Generation::Second}) {
        SCOPED_TRACE(nameOf(g));
        // The 40 is taken as stage pixels in both generations and not multiplied by the scale of
        // 2. The bottom edge of each box is thus at 768 - 40 = 728.
        auto label = makeLabel(g, "底部", object({{"bottom", 40.0}}));
        p->addChild(label);
        pass();
        // Half the box height: 120 / 2 = 60 for the first and 100 / 2 = 50 for the second, which
        // puts the text's middle at 668 and 678.
        const double aboveAnchor = g == Generation::First ? 30 * 2 : 50;
        EXPECT_NEAR(fieldMiddle(*label), 768 - 40 - aboveAnchor, 0.5);
    }
}

TEST_F(LabelGenerations, NameEntryLabelsInAFirstGenerationPage) {
    open(1136, 640);
    // Read once, before the resize further down. All later expectations use this value, even when
    // the stage has another size.
    const double s = vornui::VornUI::scale();
    auto p = page();
    auto prompt = make<Label2>("请输入名字", object({{"width", 400 * s}, {"size", 24 * s}}));
    prompt->setFormat(vornui::VornUI::blackTextFormat());
    // Set after the format, so that 24 * s holds whatever size the given format carries.
    prompt->setFontSize(24 * s);
    prompt->setCenterY(0);
    prompt->setCenterX(0);
    p->addChild(prompt);
    auto credits = make<Label2>(
        "制作", object({{"width", 800 * s}, {"bottom", 10 * s}, {"size", 24 * s}, {"centerX", 0.0}, {"align", "C"}}));
    p->addChild(credits);
    pass();

    EXPECT_DOUBLE_EQ(prompt->width(), 400 * s);
    // No height is configured, so the box keeps the plain 100 pixels while its width is scaled.
    // Centred on a stage 640 high this gives y = 270 and a text middle of 320.
    EXPECT_DOUBLE_EQ(prompt->height(), 100);
    EXPECT_DOUBLE_EQ(prompt->x(), (1136 - 400 * s) / 2);
    EXPECT_DOUBLE_EQ(prompt->y(), (640 - 100) / 2.0);
    EXPECT_NEAR(fieldMiddle(*prompt), 320, 0.5);
    // The text field spans the whole box, starting at its left edge, so alignment inside the field
    // is alignment inside the label.
    EXPECT_EQ(prompt->textField->x(), 0);
    EXPECT_DOUBLE_EQ(prompt->textField->width(), 400 * s);

    EXPECT_DOUBLE_EQ(credits->x(), (1136 - 800 * s) / 2);
    // The bottom distance applies to the lower edge of the 100 pixel box, and the text's middle
    // lies 50 above that edge.
    EXPECT_DOUBLE_EQ(credits->y(), 640 - 10 * s - 100);
    EXPECT_NEAR(fieldMiddle(*credits), 640 - 10 * s - 50, 0.5);
    // The label keeps the configured letter as its own alignment and also turns it into the text
    // format's Center value.
    EXPECT_EQ(credits->contentAlign(), "C");
    EXPECT_EQ(credits->format()->align, platform::TextAlign::Center);

    // A window resize moves both, keeping their boxes and font sizes.
    resizeStage(1400, 900);
    pass();
    pass();
    // The centre follows the new width of 1400, but 400 * s still uses the scale from before the
    // resize: sizes given in pixels are not scaled again.
    EXPECT_DOUBLE_EQ(prompt->x(), (1400 - 400 * s) / 2);
    EXPECT_DOUBLE_EQ(credits->y(), 900 - 10 * s - 100);
    EXPECT_DOUBLE_EQ(prompt->fontSize(), 24 * s);
}

TEST_F(LabelGenerations, DeferredCallsOfBothGenerationsShareTheFirstRootsQueue) {
    open(1024, 768);
    initSecond("dpi");
    auto first = makeLabel(Generation::First, "一");
    auto second = makeLabel(Generation::Second, "二");
    // Construction alone queues the redraw, since neither label is ever added to the stage. The
    // text fields are checked only after the pass has emptied the queue.
    EXPECT_TRUE(redrawPending(first));
    EXPECT_TRUE(redrawPending(second));
    // The second root has a queue of its own, and it stays empty even though a second-generation
    // label is waiting.
    EXPECT_EQ(vornUI2::VornUI2::render().pendingCount(), 0u);
    pass();
    EXPECT_EQ(vornui::VornUI::render().pendingCount(), 0u);
    EXPECT_EQ(first->textField->text(), "一");
    EXPECT_EQ(second->textField->text(), "二");
}

}  // namespace

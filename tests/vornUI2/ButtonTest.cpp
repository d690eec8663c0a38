// The second-generation button beside the first: its default look, its
// darkening, its selection events, what a text configuration and a width
// change do, and the second root's scale.

#include <memory>
#include <string>
#include <vector>

#include "GenerationStage.hpp"
#include "platform/core/Callback.hpp"
#include "vornUI2/components/Button.hpp"
#include "vornUI2/components/Label.hpp"
#include "vornUI2/events/VornUIEvent.hpp"
#include "vornui/components/Button.hpp"

namespace {

using platform::Callback;
using platform::make;
using platform::Value;
using vornUI2_testing::Generation;
using vornui_testing::blue;
using vornui_testing::green;
using vornui_testing::red;
using Button1 = vornui::components::Button;
using Button2 = vornUI2::components::Button;

// Both generations come back as the first's pointer type, so one test body drives either through
// the same interface, and a call reaches second-generation behaviour only where that class
// overrides it.
std::shared_ptr<Button1> makeButton(Generation g, const std::string& text = "", Value config = nullptr) {
    if (g == Generation::First) return make<Button1>(text, config);
    return make<Button2>(text, config);
}

class ButtonGenerations : public vornUI2_testing::GenerationStage {
protected:
    // Neither root has a theme: both buttons have white default skins.
    void SetUp() override { open(600, 400, ""); }

    // With the default size of 200 by 60, a button at (100, 100) covers x 100 to 300 and y 100 to
    // 160, so the probe at (250, 130) falls in its right half. The second generation's label box
    // is 100 wide and ends at x 200, short of the probe.
    std::shared_ptr<Button1> placed(Generation g) {
        auto b = makeButton(g);
        b->setX(100);
        b->setY(100);
        stage().addChild(b);
        pass();
        return b;
    }
    // Inside the skin, clear of its outline and of the (empty) label.
    uint32_t skinPixel() { return backend().pixel(250, 130); }
};

TEST_F(ButtonGenerations, DefaultLookWithoutThemes) {
    for (Generation g : {Generation::First, Generation::Second}) {
        SCOPED_TRACE(nameOf(g));
        auto b = makeButton(g, "好");
        stage().addChild(b);
        pass();
        EXPECT_EQ(b->width(), 200);
        EXPECT_EQ(b->height(), 60);
        EXPECT_DOUBLE_EQ(b->normalSkin()->width(), 200);
        ASSERT_TRUE(b->label());
        EXPECT_EQ(b->label()->color(), 0xFFFFFFu);
        EXPECT_EQ(b->label()->fontSize(), 32);
        if (g == Generation::First) {
            EXPECT_TRUE(b->label()->autoSize());
            // The first centres an auto-sized label, so the label's middle lies at half the
            // button's width, 200 / 2 = 100. The half pixel of tolerance leaves room for the
            // measured text width.
            EXPECT_NEAR(b->label()->x() + b->label()->width() / 2, 100, 0.5);
        } else {
            // The second keeps a label of its own class in a fixed box of 100 by 100 at the
            // origin. The box is not fitted to the text or to the button, whose height is only 60.
            EXPECT_TRUE(std::dynamic_pointer_cast<vornUI2::components::Label>(b->label()));
            EXPECT_FALSE(b->label()->autoSize());
            EXPECT_EQ(b->label()->x(), 0);
            EXPECT_EQ(b->label()->y(), 0);
            EXPECT_EQ(b->label()->width(), 100);
            EXPECT_EQ(b->label()->height(), 100);
        }
        // The stage is shared by both rounds, so the button has to leave before the other
        // generation's takes its turn.
        stage().removeChild(b);
    }
}

TEST_F(ButtonGenerations, PressedOrSelectedWithoutSkinsDarkensTheNormalSkin) {
    struct Case {
        Generation generation;
        double factor;
    };
    // White is 255 in each channel, so the factor can be read straight from the pixel: 255 * 0.7 =
    // 178.5 for the first and 255 * 0.5 = 127.5 for the second. The tolerance of 1.5 accepts
    // rounding in either direction.
    for (const Case& c : {Case{Generation::First, 0.7}, Case{Generation::Second, 0.5}}) {
        SCOPED_TRACE(nameOf(c.generation));
        auto b = placed(c.generation);
        EXPECT_EQ(skinPixel() & 0xFFFFFF, 0xFFFFFFu);
        inject([](platform::Input& in) {
            in.pointerMove(250, 130);
            in.pointerDown(250, 130);
        });
        pass();
        for (int channel : {red(skinPixel()), green(skinPixel()), blue(skinPixel())})
            EXPECT_NEAR(channel, 255 * c.factor, 1.5);
        // Releasing must bring plain white back before selection is tried. Otherwise the dark
        // pixel checked further down could be left over from the press.
        inject([](platform::Input& in) { in.pointerUp(250, 130); });
        pass();
        EXPECT_EQ(skinPixel() & 0xFFFFFF, 0xFFFFFFu);
        // The pointer is up by now, so the darkening that follows comes from the selected state
        // alone.
        b->setToggle(true);
        b->setSelected(true);
        pass();
        EXPECT_NEAR(red(skinPixel()), 255 * c.factor, 1.5);
        stage().removeChild(b);
    }
    // The second generation's transform belongs to each button.
    EXPECT_EQ(makeButton(Generation::First)->darkColorTrans, makeButton(Generation::First)->darkColorTrans);
    EXPECT_NE(makeButton(Generation::Second)->darkColorTrans, makeButton(Generation::Second)->darkColorTrans);
}

// Selecting gives the event, then the handler, then the change event. Unselecting gives only the
// handler and the change event. In both generations the unselect handler receives an event of the
// select type, which is why "select" appears in its expected line.
TEST_F(ButtonGenerations, SelectionEventsAndHandlers) {
    struct Case {
        Generation generation;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {Generation::First,
         {"vornui_select", "select handler vornui_select", "vornui_change", "unselect handler vornui_select",
          "vornui_change"}},
        {Generation::Second,
         {"select", "select handler select second", "change", "unselect handler select second", "change"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(nameOf(c.generation));
        auto b = makeButton(c.generation);
        std::vector<std::string> heard;
        // Builds a handler that records its prefix, the event's type and " second" when the event
        // is of the second generation's class. The prefix is captured by value because the string
        // passed in is gone before the handler runs.
        auto listener = [&heard](const std::string& what) {
            return Callback::lambda([&heard, what](const std::shared_ptr<platform::Event>& e) {
                const bool second = std::dynamic_pointer_cast<vornUI2::events::VornUIEvent>(e) != nullptr;
                heard.push_back(what + e->type() + (second ? " second" : ""));
            });
        };
        // Each button is listened to under the names of both generations. As the whole list is
        // compared, a button that also sent the other generation's names would fail.
        for (const char* type : {"select", "change", "vornui_select", "vornui_change"})
            b->addEventListener(type, Callback::lambda([&heard](const std::shared_ptr<platform::Event>& e) {
                                    heard.push_back(e->type());
                                }));
        b->selectHandler = listener("select handler ");
        b->unselectHandler = listener("unselect handler ");
        b->setSelected(true);
        b->setSelected(false);
        EXPECT_EQ(heard, c.heard);
    }
}

TEST_F(ButtonGenerations, TextConfigurationAndWidthChange) {
    struct Case {
        Generation generation;
        const char* textFromConfiguration;
        bool widthRedraws;
    };
    for (const Case& c : {Case{Generation::First, "配置", true}, Case{Generation::Second, "", false}}) {
        SCOPED_TRACE(nameOf(c.generation));
        auto b = makeButton(c.generation);
        // A bare string as data source becomes the text of a first-generation button, while the
        // second leaves its text empty.
        b->setDataSource(Value("配置"));
        EXPECT_EQ(b->text(), c.textFromConfiguration);
        stage().addChild(b);
        pass();
        // A width change queues a redraw only in the first. The skin must still be 300 wide after
        // the pass in both, so a missing redraw in the second does not mean a stale skin. A height
        // change queues one in either.
        b->setWidth(300);
        EXPECT_EQ(redrawPending(b), c.widthRedraws);
        pass();
        EXPECT_DOUBLE_EQ(b->normalSkin()->width(), 300);
        b->setHeight(90);
        EXPECT_TRUE(redrawPending(b));
    }
}

TEST_F(ButtonGenerations, SecondTakesTheSecondRootsScaleAndItsThemesStyle) {
    open(600, 400, "");  // first root: scale 1
    initSecond("height");
    // The second root scales by height, 1536 / 768 = 2, while the first was opened without a theme
    // and stays at 1. The two scales must differ, or the sizes below could not show which root a
    // button follows.
    resizeStage(600, 768 * 2);  // second root: scale 2
    pass();
    ASSERT_EQ(vornUI2::VornUI2::scale(), 2);
    int styled = 0;
    // A copy of the theme's own function is taken before it is replaced, so the counting wrapper
    // can still apply the real style.
    auto installed = Button2::defaultStyleFactory();
    ASSERT_TRUE(installed);
    Button2::setDefaultStyleFactory([&](const auto& button) {
        ++styled;
        installed(button);
    });
    // The count is read with no pass in between, so the style function has to run while the button
    // is being made. The first-generation button made next must leave the count alone, although
    // its class is the base of the second's.
    auto second = makeButton(Generation::Second);
    EXPECT_GT(styled, 0);
    const int bySecond = styled;
    auto first = makeButton(Generation::First);
    EXPECT_EQ(styled, bySecond);
    EXPECT_EQ(first->width(), 200);
    // Each default is doubled by the scale: 200 to 400, 60 to 120 and the font from 32 to 64.
    EXPECT_EQ(second->width(), 400);
    EXPECT_EQ(second->height(), 120);
    EXPECT_EQ(second->label()->fontSize(), 64);
    // The second theme's style function makes no label: the button's own is plain.
    EXPECT_FALSE(second->label()->autoSize());
    // A new program (a new loop, so a new runtime) forgets the style function with the theme.
    open(600, 400, "");
    // The wrapper holds references to locals of this test, so it must not stay installed after the
    // test ends. Opening the new stage is what drops it.
    EXPECT_FALSE(Button2::defaultStyleFactory());
    EXPECT_EQ(makeButton(Generation::Second)->width(), 200);
}

}  // namespace

// The button: its size and label under the theme, the configuration forms,
// click handlers of either arity, toggles and their events in order, the
// pointer states and their look, the disabled button, stretching.

#include <cmath>
#include <string>
#include <vector>

#include "ControlStage.hpp"
#include "platform/core/Containers.hpp"
#include "platform/display/Filters.hpp"
#include "platform/display/Shape.hpp"
#include "platform/input/MouseEvent.hpp"
#include "vornui/VornTheme.hpp"
#include "vornui/components/Button.hpp"
#include "vornui/components/Label.hpp"

namespace {

using platform::Callback;
using platform::make;
using platform::Value;
using vornui::VornTheme;
using vornui::components::Button;
using vornui_testing::blue;
using vornui_testing::green;
using vornui_testing::red;

constexpr double S = 640.0 / 768.0;  // "minLength" on 1136 × 640

// Drawn from the origin, so the shape's width and height equal the side. This lets a test tell a
// stretched skin from an untouched one.
std::shared_ptr<platform::Shape> square(uint32_t color, double side) {
    auto s = make<platform::Shape>();
    s->graphics()->beginFill(color);
    s->graphics()->drawRect(0, 0, side, side);
    s->graphics()->endFill();
    return s;
}

class ButtonTest : public vornui_testing::ControlStage {
protected:
    void SetUp() override { open(1136, 640); }

    std::shared_ptr<Button> placed(const std::string& text, double x = 100, double y = 100) {
        auto b = make<Button>(text);
        b->setX(x);
        b->setY(y);
        stage().addChild(b);
        // Size, skin and label position are settled in the pass, so a caller can read them
        // straight away.
        pass();
        return b;
    }
    void press(double x, double y) {
        inject([x, y](platform::Input& in) {
            // The pointer is moved first, so the button is already under it when the press
            // arrives.
            in.pointerMove(x, y);
            in.pointerDown(x, y);
        });
    }
    void release(double x, double y) {
        inject([x, y](platform::Input& in) { in.pointerUp(x, y); });
    }
    Callback logging(const std::string& what) {
        return Callback::lambda([this, what](const std::shared_ptr<platform::Event>& e) {
            // Joins the given text and the event's type, as in "event vornui_select", so one list
            // shows both who was called and in what order.
            log.push_back(what + " " + e->type());
        });
    }
};

TEST_F(ButtonTest, AButtonInCodeIsTwoHundredBySixtyScaledWithTheBlueSkinAndAWhiteCentredLabel) {
    auto b = placed("开始求生");
    // S is about 0.833, which makes the button about 166.7 by 50 pixels. The label's centre is
    // then expected at about 83.3 and 25, half of each.
    EXPECT_DOUBLE_EQ(b->width(), 200 * S);
    EXPECT_DOUBLE_EQ(b->height(), 60 * S);
    EXPECT_DOUBLE_EQ(b->normalSkin()->width(), 200 * S);
    EXPECT_DOUBLE_EQ(b->normalSkin()->height(), 60 * S);
    ASSERT_TRUE(b->label());
    EXPECT_EQ(b->label()->color(), 0xFFFFFFu);
    EXPECT_DOUBLE_EQ(b->label()->fontSize(), 32 * S);
    EXPECT_NEAR(b->label()->x() + b->label()->width() / 2, 100 * S, 1e-9);
    EXPECT_NEAR(b->label()->y() + b->label()->height() / 2, 30 * S, 1e-9);
    EXPECT_EQ(b->getChildAt(b->numChildren() - 1), b->label()) << "the label is on top";
    EXPECT_TRUE(b->buttonMode());
    EXPECT_FALSE(b->mouseChildren()) << "a click on the label is a click on the button";
}

TEST_F(ButtonTest, TheConstructorsTextWinsAndATextConfigurationStandsForItsTextKey) {
    auto o = make<platform::Object>();
    o->set("text", Value("from the configuration"));
    EXPECT_EQ(make<Button>("", Value("配置"))->text(), "");
    EXPECT_EQ(make<Button>("继续", Value(o))->text(), "继续");
    auto b = make<Button>();
    // A button made without text takes a plain string as its text when the data source is set
    // later.
    b->setDataSource(Value("再见"));
    EXPECT_EQ(b->text(), "再见");
}

TEST_F(ButtonTest, AClickHandlerOfOneParameterGetsTheClickAndOneOfNoneIsCalledBare) {
    auto b = placed("打猎");
    std::vector<std::string> heard;
    b->clickHandler = Callback::lambda([&](const std::shared_ptr<platform::Event>& e) {
        // The cast shows that the handler receives the real mouse event and not just some event
        // with a fitting type.
        heard.push_back(std::dynamic_pointer_cast<platform::MouseEvent>(e) ? e->type() : "no event");
    });
    click(120, 110);
    // Assigning the handler replaces the earlier one, so the second click adds one entry and not
    // two.
    b->clickHandler = Callback::lambda([&]() { heard.push_back("bare"); });
    click(120, 110);
    EXPECT_EQ(heard, (std::vector<std::string>{"click", "bare"}));
}

TEST_F(ButtonTest, AToggleClickedTwiceFlipsWithItsEventsAndHandlersInOrder) {
    auto b = placed("休息");
    b->setToggle(true);
    b->addEventListener("vornui_select", logging("event"));
    b->addEventListener("vornui_change", logging("event"));
    b->selectHandler = logging("select handler");
    b->unselectHandler = logging("unselect handler");
    // Reads selected() from inside the click handler, to show that the state has already flipped
    // by the time it runs.
    b->clickHandler = Callback::lambda([&]() { log.push_back(b->selected() ? "click selected" : "click unselected"); });
    click(120, 110);
    EXPECT_EQ(b->state(), Button::SELECTED);
    click(120, 110);
    // Selecting sends the select event, its handler, the change event and then the click.
    // Unselecting sends no select event to listeners: only the unselect handler is called, and the
    // event it gets still has the type vornui_select. Keep the order when changing the toggle, as
    // handlers can depend on it.
    EXPECT_EQ(log, (std::vector<std::string>{"event vornui_select", "select handler vornui_select",
                                             "event vornui_change", "click selected",
                                             "unselect handler vornui_select", "event vornui_change",
                                             "click unselected"}));
    EXPECT_EQ(b->state(), Button::NORMAL);
}

TEST_F(ButtonTest, ASelectedButtonThatIsNoToggleIgnoresClicksAndThePointer) {
    auto b = placed("藏食物");
    int clicks = 0;
    b->clickHandler = Callback::lambda([&]() { ++clicks; });
    b->setSelected(true);
    click(120, 110);
    // Moves the pointer far off the button. Leaving would otherwise return it to the normal state,
    // but a selected button has to stay selected.
    inject([](platform::Input& in) { in.pointerMove(900, 600); });
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(b->state(), Button::SELECTED);
    b->setSelected(false);
    click(120, 110);
    // Exactly one click counts: the one made after the selection was taken back.
    EXPECT_EQ(clicks, 1);
}

// The button's normal skin at a point inside it and clear of the label.
uint32_t skinPixel(vornui_testing::ControlStage&, platform::HeadlessBackend& backend) {
    // The point fits only a button placed at 100, 100, where it lies 5 pixels inside the corner. A
    // test that places its button elsewhere has to read its own pixel.
    return backend.pixel(105, 105);
}

TEST_F(ButtonTest, PressingDarkensTheNormalSkinToSevenTenthsAndReleasingRestoresIt) {
    placed("捡柴火");
    const uint32_t normal = skinPixel(*this, backend());
    // The mask drops the top byte, so only red, green and blue are compared with the theme colour.
    EXPECT_EQ(normal & 0xFFFFFF, VornTheme::BLUE);
    press(120, 110);
    // The changed look reaches the backend's pixels with a pass, so one is needed after the press
    // and again after the release.
    pass();
    const uint32_t pressed = skinPixel(*this, backend());
    // Each channel is multiplied by 0.7 separately. The tolerance of 1 allows for rounding to
    // whole channel values.
    EXPECT_NEAR(red(pressed), red(normal) * 0.7, 1.0);
    EXPECT_NEAR(green(pressed), green(normal) * 0.7, 1.0);
    EXPECT_NEAR(blue(pressed), blue(normal) * 0.7, 1.0);
    release(120, 110);
    pass();
    EXPECT_EQ(skinPixel(*this, backend()), normal);
}

TEST_F(ButtonTest, StatesWithSkinsOfTheirOwnShowThoseSkins) {
    auto b = make<Button>("选择");
    b->setHoverSkin(square(0x00FF00, 50));
    b->setDownSkin(square(0xFF0000, 50));
    b->setX(100);
    b->setY(100);
    stage().addChild(b);
    pass();
    inject([](platform::Input& in) { in.pointerMove(105, 105); });
    pass();
    EXPECT_EQ(skinPixel(*this, backend()) & 0xFFFFFF, 0x00FF00u) << "hover";
    // No release follows, so the button is still held down when the pixel is read and the down
    // skin has taken the place of the hover skin.
    press(105, 105);
    pass();
    EXPECT_EQ(skinPixel(*this, backend()) & 0xFFFFFF, 0xFF0000u) << "pressed";
    EXPECT_TRUE(input().handCursor());
}

TEST_F(ButtonTest, ADisabledButtonIsGreyAndItsClickHandlerIsNotCalled) {
    auto b = placed("开始求生");
    int clicks = 0;
    b->clickHandler = Callback::lambda([&]() { ++clicks; });
    b->setDisabled(true);
    click(120, 110);
    pass();
    EXPECT_EQ(clicks, 0);
    // The click leaves no trace in the state either.
    EXPECT_EQ(b->state(), Button::NORMAL);
    const uint32_t p = skinPixel(*this, backend());
    // Grey means that the three channels are nearly equal. The test does not fix how bright the
    // grey is.
    EXPECT_NEAR(red(p), green(p), 2);
    EXPECT_NEAR(green(p), blue(p), 2);
}

TEST_F(ButtonTest, StretchedToThreeHundredItsSkinsFollowTheLabelRecentresAndTheHoverSkinKeepsItsSize) {
    auto b = make<Button>("继续");
    b->setSelectedSkin(square(0x00FF00, 40));
    b->setDownSkin(square(0xFF0000, 40));
    b->setHoverSkin(square(0x0000FF, 40));
    stage().addChild(b);
    pass();
    // Set after a first pass, so the skins and the label must follow a change of width and not
    // only the width they started with.
    b->setWidth(300);
    pass();
    EXPECT_DOUBLE_EQ(b->normalSkin()->width(), 300);
    EXPECT_DOUBLE_EQ(b->downSkin()->width(), 300);
    EXPECT_DOUBLE_EQ(b->selectedSkin()->width(), 300);
    // Of the three squares of 40, down and selected are stretched to 300 and only the hover skin
    // keeps its own width.
    EXPECT_DOUBLE_EQ(b->hoverSkin()->width(), 40);
    EXPECT_NEAR(b->label()->x() + b->label()->width() / 2, 150, 1e-9);
}

// Pixels: the white label lies centred in the blue skin.
TEST_F(ButtonTest, TheLabelsInkIsCentredInTheSkin) {
    auto b = placed("开始求生", 300, 200);
    // The button now reaches from 300 to 700, with its middle at 500. It is 60 * S = 50 high, from
    // 200 to 250, with its middle at 225.
    b->setWidth(400);
    pass();
    // All three channels must be above 200, which separates the label's ink from the blue around
    // it.
    auto white = [](uint32_t p) { return red(p) > 200 && green(p) > 200 && blue(p) > 200; };
    auto box = ink(300, 200, 700, static_cast<int>(200 + 60 * S), white);
    ASSERT_FALSE(box.empty());
    // The tolerances are needed because the ink of the glyphs does not fill the label's box evenly
    // on all sides.
    EXPECT_NEAR(box.centerX(), 500, 2.0);
    EXPECT_NEAR(box.centerY(), 200 + 30 * S, 3.0);
    EXPECT_EQ(backend().pixel(305, 205) & 0xFFFFFF, VornTheme::BLUE);
}

}  // namespace

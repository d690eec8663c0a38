// Keys and focus on the headless stage: key codes, where key events go, the
// Back key's default action and Escape's full-screen request.

#include <gtest/gtest.h>

#include "InputStage.hpp"
#include "platform/input/FocusEvent.hpp"
#include "platform/backends/InputScript.hpp"
#include "platform/input/KeyboardEvent.hpp"
#include "platform/display/Stage.hpp"
#include "platform/text/TextField.hpp"

namespace {

using platform::Keyboard;
using platform::KeyboardEvent;
using Log = std::vector<std::string>;

// Sends keys to the headless stage and checks which codes are heard, which object receives them
// and which requests are left on the input object. The fixture's stage listener appends each
// key-down code to codes and cancels Back while preventBack is set; tests about routing use the
// log filled by listen() instead. Fields made by field() act as focus targets, given focus either
// directly or by a click. Exit and full-screen requests stay set until taken, so the order of
// reading and taking them matters.
class KeyInput : public input_testing::InputStage {
protected:
    void SetUp() override {
        InputStage::SetUp();
        // The log identifies nodes by name, so the stage needs one for entries such as
        // keyUp@stage:name.
        stage().setName("stage");
        stage().addEventListener(KeyboardEvent::KEY_DOWN,
                                 platform::Callback::lambda([this](const std::shared_ptr<KeyboardEvent>& e) {
                                     codes.push_back(e->keyCode());
                                     // The flag is read when the key arrives, so a test can change
                                     // the behaviour between two presses without touching the
                                     // listener.
                                     if (preventBack && e->keyCode() == Keyboard::BACK) e->preventDefault();
                                 }));
    }
    // Fields stand at y 0 and measure 100 by 30. With x 0 and x 150 they cover 0..100 and
    // 150..250, which leaves (300, 200) clear of both.
    std::shared_ptr<platform::TextField> field(const std::string& name, double x) {
        auto f = platform::make<platform::TextField>();
        f->setName(name);
        f->setType(platform::TextField::INPUT);
        f->setX(x);
        f->setWidth(100);
        f->setHeight(30);
        stage().addChild(f);
        return f;
    }
    std::vector<uint32_t> codes;
    bool preventBack = false;
};

// A key pressed as a player's script presses it reaches the stage with the
// number the game's key table and the Back key's handling are written
// against, and a listener that compares with the constant hears it.
TEST_F(KeyInput, APressedKeyArrivesWithTheRuntimesNumberForItAndMatchesItsConstant) {
    const struct {
        const char* name;
        uint32_t code;  // as the game and the toolkit document it
        uint32_t constant;
    } cases[] = {
        {"Q", 81, Keyboard::Q},         {"W", 87, Keyboard::W},         {"A", 65, Keyboard::A},
        {"S", 83, Keyboard::S},         {"Back", 16777238, Keyboard::BACK}, {"7", 55, Keyboard::digit(7)},
        {"Enter", 13, Keyboard::ENTER}, {"Escape", 27, Keyboard::ESCAPE},
    };
    preventBack = true;  // the script goes on after Back
    for (const auto& c : cases) {
        codes.clear();
        platform::playInputScript(loop(), platform::InputScript::parse(std::string("key ") + c.name));
        EXPECT_EQ(codes, std::vector<uint32_t>{c.code}) << c.name;
        EXPECT_EQ(c.constant, c.code) << c.name;
    }
}

TEST_F(KeyInput, BackLeavesTheApplicationUnlessAListenerPreventsIt) {
    // The unprevented pass comes first, so the second pass would also notice an exit request left
    // over from it.
    for (bool prevent : {false, true}) {
        SCOPED_TRACE(prevent ? "prevented" : "not prevented");
        preventBack = prevent;
        inject([](platform::Input& in) { in.keyDown(Keyboard::BACK); });
        EXPECT_EQ(input().exitRequested(), !prevent);
        // exitRequested() only looks, while takeExitRequest() returns the request and clears it,
        // hence the false on the next line.
        EXPECT_EQ(input().takeExitRequest(), !prevent);
        EXPECT_FALSE(input().exitRequested());  // taken
    }
}

TEST_F(KeyInput, EscapeKeepsItsCodeAndAsksToLeaveFullScreenWhateverListenersDo) {
    // Cancels every key-down, Escape included; the full-screen request must be raised all the
    // same.
    stage().addEventListener(KeyboardEvent::KEY_DOWN,
                             platform::Callback::lambda([](const std::shared_ptr<KeyboardEvent>& e) {
                                 e->preventDefault();
                             }));
    input().keyDown(Keyboard::ESCAPE);
    EXPECT_EQ(codes, (std::vector<uint32_t>{27}));
    EXPECT_TRUE(input().takeLeaveFullScreenRequest());
    EXPECT_FALSE(input().takeLeaveFullScreenRequest());
    EXPECT_FALSE(input().exitRequested());
}

TEST_F(KeyInput, KeysGoToTheFocusedObjectAndBubbleToTheStage) {
    auto name = field("name", 0);
    listen(name, {KeyboardEvent::KEY_DOWN, KeyboardEvent::KEY_UP});
    // The stage logs key-up only, so the key-down appears once, at the field, and the key-up
    // twice: first at the field, then bubbled to the stage with the field still as target.
    listen(stage().self<platform::Stage>(), {KeyboardEvent::KEY_UP});
    input().setFocus(name);
    input().keyDown(Keyboard::A);
    input().keyUp(Keyboard::A);
    EXPECT_EQ(log, (Log{"keyDown@name:name", "keyUp@name:name", "keyUp@stage:name"}));

    // Off the stage the focus no longer counts.
    log.clear();
    // Removal alone must end the focus: the next key-up has the stage as its target, and the field
    // hears nothing.
    stage().removeChild(name);
    input().keyUp(Keyboard::A);
    EXPECT_EQ(log, (Log{"keyUp@stage:stage"}));
    EXPECT_EQ(input().focus(), nullptr);
    EXPECT_FALSE(name->hasFocus());
    stage().addChild(name);  // coming back does not bring the focus back
    EXPECT_EQ(input().focus(), nullptr);
}

TEST_F(KeyInput, PressingAFieldFocusesItAndPressingElsewhereTakesTheFocusAway) {
    auto first = field("first", 0), second = field("second", 150);
    for (const auto& f : {first, second}) listen(f, {platform::FocusEvent::FOCUS_IN, platform::FocusEvent::FOCUS_OUT});
    click(10, 10);
    EXPECT_EQ(input().focus(), first);
    EXPECT_TRUE(first->hasFocus());
    EXPECT_TRUE(input().textInputWanted());
    click(160, 10);
    click(300, 200);
    // When focus moves between fields, the old one hears focusOut before the new one hears
    // focusIn.
    EXPECT_EQ(log, (Log{"focusIn@first:first", "focusOut@first:first", "focusIn@second:second",
                        "focusOut@second:second"}));
    EXPECT_EQ(input().focus(), nullptr);
    EXPECT_FALSE(second->hasFocus());
    EXPECT_FALSE(input().textInputWanted());
}

TEST_F(KeyInput, TheTextInputAreaIsTheFocusedCaretOnTheStage) {
    auto f = field("f", 150);
    f->setY(40);
    input().setFocus(f);
    // The field starts at x 150, so a caret 2 units in is at 152, and 151 to 153 is accepted. Top
    // and height have lower bounds only, so they do not depend on exact font metrics.
    platform::Box area = input().textInputArea();
    EXPECT_NEAR(area.left, 152, 1);  // the caret stands at the gutter
    EXPECT_GE(area.top, 40);
    EXPECT_GT(area.height(), 5);
}

}  // namespace

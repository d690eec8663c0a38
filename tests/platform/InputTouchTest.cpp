// Touch points on the headless stage, and the primary point driving the pointer.

#include <gtest/gtest.h>

#include "InputStage.hpp"
#include "platform/input/MouseEvent.hpp"
#include "platform/input/TouchEvent.hpp"

namespace {

using platform::MouseEvent;
using platform::TouchEvent;
using Log = std::vector<std::string>;

// Feeds touch points to the input object and checks one log in which a button's touch and mouse
// events are mixed, so their relative order is tested too. Points are told apart by id from begin
// to end. A primary point also drives the pointer and so adds roll, press, release and click
// events, unless that link is turned off; a secondary point sends touch events alone. The button
// covers (10..110, 10..60), which decides where a point counts as on it.
class TouchInput : public input_testing::InputStage {
protected:
    void SetUp() override {
        InputStage::SetUp();
        button = box("B", 10, 10, 100, 50);
        stage().addChild(button);
        listen(button, {TouchEvent::TOUCH_BEGIN, TouchEvent::TOUCH_MOVE, TouchEvent::TOUCH_END, TouchEvent::TOUCH_TAP,
                        MouseEvent::ROLL_OVER, MouseEvent::ROLL_OUT, MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_UP,
                        MouseEvent::CLICK});
    }
    std::shared_ptr<platform::Sprite> button;
};

TEST_F(TouchInput, APrimaryTouchPointTapIsAlsoAClickAndTheFingerLeavesAfterwards) {
    inject([](platform::Input& in) {
        in.touchBegin(7, 20, 20, true);
        in.touchMove(7, 22, 21);
        in.touchEnd(7, 22, 21);
    });
    // Each touch event precedes the mouse events it causes, except touchTap, which follows the
    // click. The rollOut comes last because a lifted finger leaves no pointer behind. The
    // pointer's own move is not logged, as nothing listens for it.
    EXPECT_EQ(log, (Log{"touchBegin@B:B", "rollOver@B:B", "mouseDown@B:B", "touchMove@B:B", "touchEnd@B:B",
                        "mouseUp@B:B", "click@B:B", "touchTap@B:B", "rollOut@B:B"}));
    EXPECT_FALSE(input().pointerInside());
}

TEST_F(TouchInput, ASecondaryTouchPointSendsTouchEventsOnly) {
    std::vector<std::pair<int32_t, bool>> points;
    button->addEventListener(TouchEvent::TOUCH_END,
                             platform::Callback::lambda([&](const std::shared_ptr<TouchEvent>& e) {
                                 points.emplace_back(e->touchPointID(), e->isPrimaryTouchPoint());
                             }));
    input().touchBegin(1, 20, 20, true);
    input().touchBegin(2, 30, 30, false);
    // The second point ends while the first is still down, so a mouseUp or click in the log would
    // mean it had been taken for the pointer.
    input().touchEnd(2, 30, 30);
    EXPECT_EQ(log, (Log{"touchBegin@B:B", "rollOver@B:B", "mouseDown@B:B", "touchBegin@B:B", "touchEnd@B:B",
                        "touchTap@B:B"}));
    EXPECT_EQ(points, (std::vector<std::pair<int32_t, bool>>{{2, false}}));
}

TEST_F(TouchInput, APointThatEndsElsewhereIsNoTapAndReleasesOutside) {
    listen(button, {MouseEvent::RELEASE_OUTSIDE});
    input().touchBegin(1, 20, 20, true);
    input().touchMove(1, 300, 200);
    input().touchEnd(1, 300, 200);
    // The move and the end go to what lies under the finger at (300, 200), so the button logs
    // neither. It learns of them only through the pointer, as rollOut and then releaseOutside.
    EXPECT_EQ(log, (Log{"touchBegin@B:B", "rollOver@B:B", "mouseDown@B:B", "rollOut@B:B", "releaseOutside@B:B"}));
}

TEST_F(TouchInput, TouchesCanBeKeptFromThePointer) {
    // Has to come before the touch begins; after it, even a primary point produces no mouse
    // events.
    input().setTouchDrivesPointer(false);
    input().touchBegin(1, 20, 20, true);
    input().touchEnd(1, 20, 20);
    EXPECT_EQ(log, (Log{"touchBegin@B:B", "touchEnd@B:B", "touchTap@B:B"}));
}

TEST_F(TouchInput, EndOrMoveOfAnUnknownPointIsIgnored) {
    // Point 9 was never begun. The position is on the button, so an event sent for it by mistake
    // would show in the log.
    input().touchMove(9, 20, 20);
    input().touchEnd(9, 20, 20);
    EXPECT_TRUE(log.empty());
}

}  // namespace

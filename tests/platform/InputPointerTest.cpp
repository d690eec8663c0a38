// Pointer input on the headless stage: hit testing, press/release/click,
// roll over/out order, coordinates, wheel and the hand cursor.

#include <gtest/gtest.h>

#include "InputStage.hpp"
#include "platform/pixels/Geometry.hpp"
#include "platform/input/InputHitTest.hpp"
#include "platform/input/MouseEvent.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/Stage.hpp"

namespace {

using platform::make;
using platform::MouseEvent;
using Log = std::vector<std::string>;

constexpr std::initializer_list<const char*> BUTTON_EVENTS = {MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_UP,
                                                              MouseEvent::CLICK, MouseEvent::RELEASE_OUTSIDE};

class PointerInput : public input_testing::InputStage {
protected:
    // The base opens the 400 by 300 stage, so it runs first. The name lets a hit on nothing but
    // the stage read as "stage" in the results.
    void SetUp() override {
        InputStage::SetUp();
        stage().setName("stage");
    }
};

// A at (10..60, 10..60) holding its child C at (40..60, 40..60); B at (100..150, 10..60).
TEST_F(PointerInput, ClickNeedsPressAndReleaseOnTheSameNodeAndReleaseElsewhereIsReleaseOutside) {
    struct Case {
        const char* name;
        double releaseX, releaseY;
        Log expected;
    };
    // Each log is the whole sequence, so an event that was not sent counts too. In the last case
    // (50, 50) lies in A but also in its child C, so mouseUp starts at C and bubbles to A. C is
    // not the pressed A, hence no click, and it is inside A, hence no releaseOutside.
    const Case cases[] = {
        {"same node", 20, 20, {"mouseDown@A:A", "mouseUp@A:A", "click@A:A"}},
        {"another node", 120, 20, {"mouseDown@A:A", "mouseUp@B:B", "releaseOutside@A:A"}},
        {"the empty stage", 300, 200, {"mouseDown@A:A", "releaseOutside@A:A"}},
        // Inside the pressed node, on its child: neither a click nor outside.
        {"a child of the pressed node", 50, 50, {"mouseDown@A:A", "mouseUp@C:C", "mouseUp@A:C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(400, 300);
        auto a = box("A", 10, 10, 50, 50), b = box("B", 100, 10, 50, 50), child = box("C", 40, 40, 20, 20);
        a->addChild(child);
        stage().addChild(a);
        stage().addChild(b);
        for (const auto& n : {a, b, child}) listen(n, BUTTON_EVENTS);
        log.clear();
        // Press and release are posted as two deliveries, unlike the fixture's click(), so what
        // was pressed has to be remembered from one to the next.
        inject([](platform::Input& in) { in.pointerDown(20, 20); });
        inject([&](platform::Input& in) { in.pointerUp(c.releaseX, c.releaseY); });
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(PointerInput, RollEventsGoOnlyToNodesEnteredOrLeftAndMouseOverOutBubble) {
    auto panel = box("P", 0, 0, 200, 100);
    auto one = box("B1", 10, 10, 50, 50), two = box("B2", 100, 10, 50, 50);
    panel->addChild(one);
    panel->addChild(two);
    stage().addChild(panel);
    for (const auto& n : {panel, one, two})
        listen(n, {MouseEvent::ROLL_OVER, MouseEvent::ROLL_OUT, MouseEvent::MOUSE_OVER, MouseEvent::MOUSE_OUT});
    // (300, 200) is outside P's 200 by 100, so the next move enters P from a known place outside
    // it.
    input().pointerMove(300, 200);  // over the empty stage first
    log.clear();

    input().pointerMove(20, 20);
    // Entering runs from the outside in: P, then B1. The one mouseOver is then sent to B1 and
    // bubbles, so P hears it with B1 as the target, while a roll event names its own listener.
    EXPECT_EQ(log, (Log{"rollOver@P:P", "rollOver@B1:B1", "mouseOver@B1:B1", "mouseOver@P:B1"}));
    log.clear();
    input().pointerMove(110, 20);
    // Both boxes lie in P, so P is neither left nor entered and gets no roll event. The events of
    // the old node all come before those of the new one.
    EXPECT_EQ(log, (Log{"mouseOut@B1:B1", "mouseOut@P:B1", "rollOut@B1:B1", "rollOver@B2:B2", "mouseOver@B2:B2",
                        "mouseOver@P:B2"}));
    log.clear();
    input().pointerMove(110, 25);  // still over B2: nothing
    EXPECT_TRUE(log.empty());
    input().pointerMove(300, 200);
    // Leaving runs from the inside out, B2 before P, the reverse of entering.
    EXPECT_EQ(log, (Log{"mouseOut@B2:B2", "mouseOut@P:B2", "rollOut@B2:B2", "rollOut@P:P"}));
}

TEST_F(PointerInput, OverAndOutEventsNameTheNodeOnTheOtherSide) {
    // The boxes meet at x = 60, so the move from 20 to 70 goes straight from B1 to B2. With a stop
    // over the stage in between, the other side would not be a box.
    auto one = box("B1", 10, 10, 50, 50), two = box("B2", 60, 10, 50, 50);
    stage().addChild(one);
    stage().addChild(two);
    std::string outRelated, overRelated;
    one->addEventListener(MouseEvent::ROLL_OUT, platform::Callback::lambda([&](const std::shared_ptr<MouseEvent>& e) {
                              outRelated = e->relatedObject() ? e->relatedObject()->name() : "none";
                          }));
    two->addEventListener(MouseEvent::ROLL_OVER, platform::Callback::lambda([&](const std::shared_ptr<MouseEvent>& e) {
                              overRelated = e->relatedObject() ? e->relatedObject()->name() : "none";
                          }));
    input().pointerMove(20, 20);
    input().pointerMove(70, 20);
    EXPECT_EQ(outRelated, "B2");
    EXPECT_EQ(overRelated, "B1");
}

// The scene: a container K (mouseChildren false) holding the sprite K1; a
// clipped sprite L showing only (200..250, 0..50) of its child L1 that covers
// (200..300, 0..100); an overlay O that takes no input over K; a shape S in
// the sprite H; an invisible sprite V; and a round sprite R.
class HitTesting : public PointerInput {
protected:
    void SetUp() override {
        PointerInput::SetUp();
        // A box of size 0 by 0 has no area of its own, so K, L and H can be hit only through their
        // children.
        auto k = box("K", 0, 0, 0, 0);
        k->addChild(box("K1", 10, 10, 40, 40));
        k->setMouseChildren(false);
        stage().addChild(k);

        auto l = box("L", 0, 0, 0, 0);
        l->addChild(box("L1", 0, 0, 100, 100));
        // L1 reaches from 0 to 100 in L, which is 200 to 300 on the stage; the scroll rectangle
        // cuts that to 200..250.
        l->setX(200);
        l->setScrollRect(make<platform::Rectangle>(0, 0, 50, 50));
        stage().addChild(l);

        // O covers 30..70 both ways and is added after K, so it lies above K1 where the two
        // overlap, at 30..50.
        auto overlay = box("O", 30, 30, 40, 40);
        overlay->setMouseEnabled(false);
        stage().addChild(overlay);

        auto holder = box("H", 0, 0, 0, 0);
        auto shape = make<platform::Shape>();
        shape->graphics()->beginFill(0);
        shape->graphics()->drawRect(0, 150, 40, 40);
        holder->addChild(shape);
        stage().addChild(holder);

        auto hidden = box("V", 100, 150, 40, 40);
        hidden->setVisible(false);
        stage().addChild(hidden);

        auto round = make<platform::Sprite>();
        round->setName("R");
        round->graphics()->beginFill(0);
        round->graphics()->drawCircle(320, 220, 40);
        stage().addChild(round);
    }
    std::string targetAt(double x, double y) { return platform::pointerTargetAt(stage(), x, y)->name(); }
};

TEST_F(HitTesting, TargetsFollowVisibilityInputFlagsClipsAndFilledAreas) {
    struct Case {
        double x, y;
        const char* expected;
        const char* why;
    };
    // (220, 80) is in L1 but below the clip's edge at 50. (285, 185) is 35 off the circle's centre
    // in each direction, about 49.5 away and so beyond the radius of 40, though the bounding box
    // 280..360 by 180..260 contains it.
    const Case cases[] = {
        {20, 20, "K", "a container without mouse children takes its children's hits"},
        {45, 45, "K", "an overlay that takes no input lets the pointer through"},
        {65, 65, "stage", "the overlay's own area is not a target"},
        {220, 20, "L1", "inside the clip"},
        {220, 80, "stage", "inside the child but outside the clip"},
        {20, 170, "H", "a shape's hit goes to its container"},
        {120, 170, "stage", "an invisible node takes nothing"},
        {320, 220, "R", "inside the filled circle"},
        {285, 185, "stage", "in the circle's bounding box but outside its fill"},
    };
    for (const Case& c : cases) EXPECT_EQ(targetAt(c.x, c.y), c.expected) << c.why;
}

TEST_F(HitTesting, AClickOnTheChildOfAContainerWithoutMouseChildrenIsTheContainersClick) {
    auto k = stage().getChildByName("K");
    listen(k, {MouseEvent::CLICK});
    // K1 is listened to as well, to show that it hears no click at all.
    listen(std::dynamic_pointer_cast<platform::Sprite>(k)->getChildByName("K1"), {MouseEvent::CLICK});
    click(20, 20);
    EXPECT_EQ(log, (Log{"click@K:K"}));
}

TEST_F(PointerInput, EventsCarryStageAndTargetCoordinatesButtonsAndWheelDelta) {
    auto holder = box("holder", 0, 0, 0, 0);
    holder->setX(50);
    holder->setY(40);
    holder->setScaleX(2);
    holder->setScaleY(2);
    auto target = box("T", 0, 0, 50, 50);
    target->setX(5);
    holder->addChild(target);
    stage().addChild(holder);
    std::vector<std::shared_ptr<MouseEvent>> heard;
    // The listeners sit on holder and hear T's events as they bubble. Local coordinates stay those
    // of the target: x is 10 in the first event, where holder's own would be 15.
    for (const char* type : {MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_MOVE, MouseEvent::MOUSE_WHEEL})
        holder->addEventListener(type, platform::Callback::lambda([&](const std::shared_ptr<MouseEvent>& e) {
                                     heard.push_back(e);
                                 }));
    input().pointerDown(80, 60);
    input().pointerMove(82, 62);
    input().pointerWheel(82, 62, -3);
    ASSERT_EQ(heard.size(), 3u);
    // Stage (80, 60) is holder (15, 10), which is target (10, 10).
    EXPECT_DOUBLE_EQ(heard[0]->stageX(), 80);
    EXPECT_DOUBLE_EQ(heard[0]->stageY(), 60);
    EXPECT_DOUBLE_EQ(heard[0]->localX(), 10);
    EXPECT_DOUBLE_EQ(heard[0]->localY(), 10);
    EXPECT_TRUE(heard[0]->buttonDown());
    // (82 - 50) / 2 - 5 = 11.
    EXPECT_DOUBLE_EQ(heard[1]->localX(), 11);
    EXPECT_TRUE(heard[1]->buttonDown());
    EXPECT_EQ(heard[2]->delta(), -3);
    EXPECT_EQ(heard[2]->target(), target);
}

TEST_F(PointerInput, HandCursorShowsOverButtonModeSpritesThatUseIt) {
    auto button = box("button", 0, 0, 100, 100);
    button->setButtonMode(true);
    button->addChild(box("label", 10, 10, 20, 20));
    auto plain = box("plain", 200, 0, 100, 100);
    plain->setButtonMode(true);
    plain->setUseHandCursor(false);
    stage().addChild(button);
    stage().addChild(plain);
    struct Case {
        double x, y;
        bool hand;
    };
    // (15, 15) is on the label, which has no button mode itself but lies in the button. (250, 50)
    // is on plain, which gave up the hand, and (150, 150) is below both boxes.
    for (const Case& c : {Case{50, 50, true}, Case{15, 15, true}, Case{250, 50, false}, Case{150, 150, false}}) {
        input().pointerMove(c.x, c.y);
        EXPECT_EQ(input().handCursor(), c.hand) << c.x << "," << c.y;
    }
    // The loop ended off the button, so the hand is brought back first; otherwise the check after
    // pointerLeft would prove nothing.
    input().pointerMove(50, 50);
    input().pointerLeft();
    EXPECT_FALSE(input().handCursor());
    // Taken off the stage under a pointer that does not move (a screen
    // switched away), the button leaves the arrow.
    input().pointerMove(50, 50);
    ASSERT_TRUE(input().handCursor());
    stage().removeChild(button);
    EXPECT_FALSE(input().handCursor());
}

TEST_F(PointerInput, ANodeRemovedBeforeTheReleaseGetsNoClickAndTheRemovalDoesNotCrash) {
    auto a = box("A", 0, 0, 50, 50);
    stage().addChild(a);
    listen(a, BUTTON_EVENTS);
    // The lambda refers to the local a and holds no copy, so the node's own listener does not keep
    // it alive after the reset below.
    a->addEventListener(MouseEvent::MOUSE_DOWN, platform::Callback::lambda([&] { stage().removeChild(a); }));
    input().pointerDown(10, 10);
    a.reset();  // nobody holds it any more
    // The release must not reach the removed A: no mouseUp, click or releaseOutside may be logged.
    input().pointerUp(10, 10);
    EXPECT_EQ(log, (Log{"mouseDown@A:A"}));
}

TEST_F(PointerInput, WindowPointsMapToTheStageThroughItsScaling) {
    open(400, 300);
    stage().setScaleMode(platform::Stage::SHOW_ALL);
    stage().setAlign("TL");
    // 800 by 600 is twice the stage in both directions, so SHOW_ALL scales by 2 and leaves no
    // margins for the alignment to place: (200, 100) becomes (100, 50).
    stage().setWindowSize(800, 600);
    double x = 0, y = 0;
    input().stagePointFromWindow(200, 100, x, y);
    EXPECT_DOUBLE_EQ(x, 100);
    EXPECT_DOUBLE_EQ(y, 50);
}

}  // namespace

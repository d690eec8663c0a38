// The view switcher on the virtual clock: the game's transition, the
// effects that only wait, covering, removal, completion calls and the
// switcher that keeps its views.

#include "ketrane/tween/ViewSwitcher.hpp"

#include "ketrane/tween/AnimationCore.hpp"

#include <gtest/gtest.h>

#include <string>

#include "TransitionStage.hpp"
#include "ketrane/utils/Directions.hpp"
#include "platform/core/Callback.hpp"
#include "platform/core/Containers.hpp"
#include "platform/loop/Tween.hpp"
#include "platform/display/Bitmap.hpp"

namespace {

using ketrane::tween::ViewSwitcher;
using platform::Callback;
using platform::makeObject;

// Checks ViewSwitcher on the virtual clock, mostly through its static calls, which start a
// transition and hand back the switcher, and once through an instance that keeps its views between
// calls. Each test sets up an old and a new screen, starts an effect, and reads positions, opacity
// and stacking at chosen times. The old screen leaves the stage when the effect ends, after half a
// second by default, and checks on both sides of that moment show it goes neither early nor late.
class ViewSwitcherTest : public transition_testing::TransitionStage {};

TEST_F(ViewSwitcherTest, GameTransitionRaisesTheNewScreenAndDropsTheOldOneAfterHalfASecond) {
    // A third screen underneath makes the insertion point visible: the old screen is at index 1,
    // so the new one must take 1 and push it to 2, not go to the bottom at 0.
    auto below = shownScreen(0x0000FF);
    auto oldScreen = shownScreen(0xFF0000);
    auto newScreen = screen(0x00FF00);

    ViewSwitcher::switchView(oldScreen, newScreen);
    ASSERT_TRUE(onStage(newScreen));
    EXPECT_EQ(indexOf(newScreen), 1) << "inserted directly beneath the old screen";
    EXPECT_EQ(newScreen->y(), H) << "starts below the stage at once";

    at(250);  // half-way: cubic in-out covers half the way
    EXPECT_NEAR(newScreen->y(), H / 2.0, 12);
    EXPECT_NEAR(oldScreen->y(), -H / 2.0, 12);
    // AnimationCore::switchView differs here: it switches off the old view's input at the start.
    EXPECT_TRUE(oldScreen->mouseEnabled()) << "both screens keep taking input";

    at(490);
    EXPECT_TRUE(onStage(oldScreen));
    at(510);
    EXPECT_FALSE(onStage(oldScreen));
    EXPECT_EQ(newScreen->y(), 0);
    EXPECT_EQ(oldScreen->y(), -H) << "only detached: it keeps its last position";
    EXPECT_EQ(indexOf(newScreen), 1) << "where the old screen was in the stacking order";
    // No tween may be left on the new screen, or it could still move it after the transition.
    EXPECT_FALSE(platform::Tweens::isTweening(newScreen));
}

TEST_F(ViewSwitcherTest, NothingHappensWithoutAContainerOrAView) {
    auto loose = screen(0xFF0000);
    auto newScreen = screen(0x00FF00);
    ViewSwitcher::switchView(loose, newScreen);
    EXPECT_FALSE(onStage(newScreen));

    auto shown = shownScreen(0xFF0000);
    // A switcher is returned even when there is nothing to show, so the caller can use the result
    // without a null check.
    EXPECT_EQ(ViewSwitcher::switchView(shown, nullptr)->newView(), nullptr);
    // This is past the default half second, so a removal that had been scheduled would have
    // happened by now.
    at(600);
    EXPECT_TRUE(onStage(shown));
}

TEST_F(ViewSwitcherTest, EffectsWithoutAnimationTakeTheOldViewOutAfterDurationAndDelay) {
    struct Case {
        const char* effect;
        double delay;
        double leavesAt;
    };
    // The leaving time is the default 500 ms plus the delay, so 0.2 s gives 700. A name that is no
    // known effect, such as "sparkle", is treated like "none", and "fadeOutIn" does not fade here
    // although AnimationCore's does.
    for (const Case& c : {Case{"none", 0, 500}, Case{"fadeOutIn", 0, 500}, Case{"sparkle", 0.2, 700}}) {
        SCOPED_TRACE(c.effect);
        SetUp();
        auto oldScreen = shownScreen(0xFF0000);
        auto newScreen = screen(0x00FF00);
        ViewSwitcher::switchView(oldScreen, newScreen, c.effect, makeObject({{"delay", c.delay}}));
        at(c.leavesAt - 20);
        EXPECT_TRUE(onStage(oldScreen));
        EXPECT_EQ(oldScreen->y(), 0);
        EXPECT_EQ(oldScreen->alpha(), 1);
        EXPECT_EQ(newScreen->y(), 0);
        at(c.leavesAt + 20);
        EXPECT_FALSE(onStage(oldScreen));
        TearDown();
    }
}

TEST_F(ViewSwitcherTest, OnCompleteOfAMoveRunsWhenTheOldViewHasSlidOut) {
    auto oldScreen = shownScreen(0xFF0000);
    auto newScreen = screen(0x00FF00);
    std::string got;
    // The entries of onCompleteParams become the arguments of the call, so "gone" arrives as word.
    auto done = platform::makeFunction(Callback::lambda([&](std::string word) { got = word; }));
    ViewSwitcher::switchView(oldScreen, newScreen, "move",
                             makeObject({{"onComplete", done}, {"onCompleteParams", platform::makeArray({"gone"})}}));
    at(450);
    EXPECT_EQ(got, "");
    at(520);
    EXPECT_EQ(got, "gone");
    EXPECT_EQ(oldScreen->y(), -H);
}

TEST_F(ViewSwitcherTest, DirectionsSlideAlongTheirAxis) {
    struct Case {
        const char* direction;
        // The new pair is where the new screen starts and the old pair is where the old one ends;
        // the new screen always finishes at 0, 0.
        double newX, newY, oldX, oldY;  // where each starts and ends
    };
    // The two screens travel together: for LEFT the new one starts at x 400 and goes to 0 while
    // the old one goes from 0 to -400. STAY gives no standstill but the default move upwards.
    const Case cases[] = {
        {ketrane::utils::Directions::LEFT, W, 0, -W, 0},
        {ketrane::utils::Directions::RIGHT, -W, 0, W, 0},
        {ketrane::utils::Directions::DOWN, 0, -H, 0, H},
        {ketrane::utils::Directions::STAY, 0, H, 0, -H},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        // The fixture is set up again for each direction, so screens from the previous case are
        // not on the stage and the clock starts anew.
        SetUp();
        auto oldScreen = shownScreen(0xFF0000);
        auto newScreen = screen(0x00FF00);
        ViewSwitcher::switchView(oldScreen, newScreen, "move", makeObject({{"direction", c.direction}}));
        EXPECT_EQ(newScreen->x(), c.newX);
        EXPECT_EQ(newScreen->y(), c.newY);
        at(520);
        EXPECT_EQ(oldScreen->x(), c.oldX);
        EXPECT_EQ(oldScreen->y(), c.oldY);
        EXPECT_EQ(newScreen->x(), 0);
        EXPECT_EQ(newScreen->y(), 0);
        TearDown();
    }
}

TEST_F(ViewSwitcherTest, CoverBringsTheNewViewUpOverTheStillOldOne) {
    auto oldScreen = shownScreen(0xFF0000);
    auto newScreen = screen(0x00FF00);
    ViewSwitcher::switchView(oldScreen, newScreen, "cover", makeObject({{"duration", 1}}));
    EXPECT_GT(indexOf(newScreen), indexOf(oldScreen));
    EXPECT_EQ(newScreen->y(), H);
    at(500);
    EXPECT_NEAR(newScreen->y(), H / 2.0, 12);
    // The old screen does not move at all; it is detached once the new one has covered it.
    EXPECT_EQ(oldScreen->y(), 0);
    at(980);
    EXPECT_TRUE(onStage(oldScreen));
    at(1020);
    EXPECT_FALSE(onStage(oldScreen));
    EXPECT_EQ(newScreen->y(), 0);
}

TEST_F(ViewSwitcherTest, EffectsStackTheViewThatMovesOnTop) {
    struct Case {
        const char* effect;
        bool newOnTop;
        double newY, newAlpha, oldY, oldAlpha;  // half-way through
    };
    // The view that changes must be on top, or the other would hide the effect: "uncover" and
    // "fadeOut" change the old screen, "fadeIn" the new one. At 250 ms an uncovered screen has
    // moved 150 of its 300 pixels.
    const Case cases[] = {
        {"uncover", false, 0, 1, -H / 2.0, 1},
        {"fadeIn", true, 0, 0.5, 0, 1},
        {"fadeOut", false, 0, 1, 0, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        SetUp();
        auto oldScreen = shownScreen(0xFF0000);
        auto newScreen = screen(0x00FF00);
        ViewSwitcher::switchView(oldScreen, newScreen, c.effect);
        // The stacking is checked before the clock moves, since it has to be right from the first
        // frame.
        EXPECT_EQ(indexOf(newScreen) > indexOf(oldScreen), c.newOnTop);
        at(250);
        EXPECT_NEAR(newScreen->y(), c.newY, 12);
        EXPECT_NEAR(newScreen->alpha(), c.newAlpha, 0.1);
        EXPECT_NEAR(oldScreen->y(), c.oldY, 12);
        EXPECT_NEAR(oldScreen->alpha(), c.oldAlpha, 0.1);
        at(520);
        EXPECT_FALSE(onStage(oldScreen));
        // Whatever the effect did on the way, the new screen must end fully opaque and in place.
        EXPECT_EQ(newScreen->alpha(), 1);
        EXPECT_EQ(newScreen->y(), 0);
        TearDown();
    }
}

TEST_F(ViewSwitcherTest, RemoveViewSlidesUpAndLeaves) {
    auto view = shownScreen(0xFF0000);
    ViewSwitcher::removeView(view);
    at(480);
    EXPECT_TRUE(onStage(view));
    // Within 5 pixels of its end position the view is still attached, so it is not dropped before
    // the slide is over.
    EXPECT_LT(view->y(), -H + 5);
    at(520);
    EXPECT_FALSE(onStage(view));
    EXPECT_EQ(view->y(), -H);
}

TEST_F(ViewSwitcherTest, ASwitcherThatKeepsItsViewsStartsNoSecondTransitionForThem) {
    auto a = shownScreen(0xFF0000);
    auto b = screen(0x00FF00);
    auto c = shownScreen(0x0000FF);
    auto switcher = std::make_shared<ViewSwitcher>();
    // With this off, the switcher still holds its new view after the transition has ended, and
    // that is what the next call is compared with.
    switcher->autoDestory = false;
    switcher->startSwitch(a, b, "none");
    at(600);
    EXPECT_FALSE(onStage(a));
    EXPECT_EQ(switcher->newView(), b);

    // The call is ignored because of b, although c is a different old view: 600 ms later c is
    // still on the stage.
    switcher->startSwitch(c, b, "none");  // b is still this switcher's new view
    at(1200);
    EXPECT_TRUE(onStage(c));

    // Forgetting the views lifts that block, so the same call as before now runs and takes c out.
    switcher->destroy();
    EXPECT_EQ(switcher->newView(), nullptr);
    switcher->startSwitch(c, b, "none");
    at(1800);
    EXPECT_FALSE(onStage(c));
}

TEST_F(ViewSwitcherTest, FadeBlackCoversTheOldViewThenUncoversTheNewOne) {
    auto oldScreen = shownScreen(0xFF0000);
    auto newScreen = screen(0x00FF00);
    // The duration is not shared between the halves as in AnimationCore: covering takes 0.5 s and
    // uncovering a full second, so the effect ends at 1.5 s and the overlay is half clear at 1000
    // ms.
    ViewSwitcher::switchView(oldScreen, newScreen, "fadeBlack", makeObject({{"duration", 1}}));
    const auto& overlay = ketrane::tween::AnimationCore::blackOverlay();
    at(250);
    EXPECT_NEAR(overlay->alpha(), 0.5, 0.1) << "becoming opaque over the first half";
    at(520);
    EXPECT_FALSE(onStage(oldScreen));
    at(1000);
    EXPECT_NEAR(overlay->alpha(), 0.5, 0.1) << "becoming transparent from 0.5 s to 1.5 s";
    at(1520);
    EXPECT_EQ(overlay->parent(), nullptr);
    EXPECT_TRUE(onStage(newScreen));
}

}  // namespace

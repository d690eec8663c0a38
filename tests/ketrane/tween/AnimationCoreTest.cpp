// The animation core on the virtual clock: the switch of two views, the
// parameter rules, covering, the fades and the shared black overlay.

#include "ketrane/tween/AnimationCore.hpp"

#include <gtest/gtest.h>

#include "TransitionStage.hpp"
#include "platform/core/Containers.hpp"
#include "platform/display/Bitmap.hpp"

namespace {

using ketrane::tween::AnimationCore;
using platform::makeObject;

// Plays AnimationCore's static calls on the virtual clock: a test starts a transition, checks the
// positions, stacking and opacity set at once, then moves to chosen times with at() and checks
// again. A transition lasts half a second unless given a duration, and checks a few frames before
// and after the end pin down when a view leaves. The black overlay belongs to AnimationCore and
// outlives each test's stage, so TearDown takes it off its parent before the base class destroys
// the loop.
class AnimationCoreTest : public transition_testing::TransitionStage {
protected:
    void TearDown() override {
        if (auto parent = overlay()->parent()) parent->removeChild(overlay());
        TransitionStage::TearDown();
    }
    static const std::shared_ptr<platform::Bitmap>& overlay() { return AnimationCore::blackOverlay(); }
};

TEST_F(AnimationCoreTest, SwitchSlidesBothViewsUpAndTakesTheOldOneOutOfInput) {
    auto oldView = shownScreen(0xFF0000);
    auto newView = screen(0x00FF00);
    EXPECT_EQ(AnimationCore::switchView(oldView, newView), newView);
    EXPECT_EQ(indexOf(newView), 0) << "beneath the old view";
    EXPECT_EQ(newView->y(), H);
    // The old view stops taking input as soon as the switch starts, not when it leaves the stage.
    EXPECT_FALSE(oldView->mouseEnabled());
    EXPECT_FALSE(oldView->mouseChildren());
    EXPECT_EQ(AnimationCore::oldView(), oldView);

    at(250);
    // Half-way is 150 pixels; the tolerance of 12 allows for the clock moving in frames of 10 ms.
    EXPECT_NEAR(newView->y(), H / 2.0, 12);
    EXPECT_NEAR(oldView->y(), -H / 2.0, 12);
    at(520);
    EXPECT_FALSE(onStage(oldView));
    EXPECT_EQ(newView->y(), 0);
    EXPECT_EQ(AnimationCore::oldView(), nullptr) << "the completion step clears the switch in progress";
}

TEST_F(AnimationCoreTest, NullViewsAndAnOldViewOffTheTreeChangeNothing) {
    auto loose = screen(0xFF0000);
    auto newView = screen(0x00FF00);
    // The new view is handed back even though the old one has no parent to put it into.
    EXPECT_EQ(AnimationCore::switchView(loose, newView), newView);
    EXPECT_FALSE(onStage(newView));
    EXPECT_EQ(AnimationCore::switchView(nullptr, newView), newView);
    auto shown = shownScreen(0xFF0000);
    EXPECT_EQ(AnimationCore::switchView(shown, nullptr), nullptr);
    // The call gives up before it touches the old view, which would otherwise have lost its input.
    EXPECT_TRUE(shown->mouseEnabled());
}

TEST_F(AnimationCoreTest, ParametersReadZeroAsUnsetAndDurationLeavesTheCallersObject) {
    auto oldView = shownScreen(0xFF0000);
    auto newView = screen(0x00FF00);
    newView->setX(7);
    // An x of 0 counts as not given, so the view keeps its own 7 rather than moving to 0. The
    // duration is taken out of this very object, while the delay stays in it.
    auto params = makeObject({{"x", 0}, {"delay", 0}, {"duration", 1}});
    AnimationCore::switchView(oldView, newView, "move", params);
    EXPECT_EQ(newView->x(), 7);
    EXPECT_FALSE(params->has("duration"));
    EXPECT_TRUE(params->has("delay"));
    at(500);
    EXPECT_NEAR(newView->y(), H / 2.0, 12) << "one second long";
    at(980);
    EXPECT_TRUE(onStage(oldView));
    at(1020);
    EXPECT_FALSE(onStage(oldView));

    auto placed = screen(0x0000FF);
    AnimationCore::addView(stagePtr(), placed, "none", makeObject({{"x", 30}, {"y", 40}}));
    EXPECT_EQ(placed->x(), 30);
    EXPECT_EQ(placed->y(), 40);
}

TEST_F(AnimationCoreTest, CoverComesFromTheSideItsDirectionNames) {
    struct Case {
        const char* direction;  // null: no parameters
        double startY;
    };
    // The direction names the side the view comes from, not the way it moves: "up" starts at -300,
    // above the stage, and slides down. Without parameters it comes from below.
    for (const Case& c : {Case{"up", -H}, Case{"down", H}, Case{nullptr, H}}) {
        SCOPED_TRACE(c.direction ? c.direction : "none");
        // Each case gets a new stage and a clock reading of its own, so at() counts from the start
        // of the case.
        SetUp();
        auto oldView = shownScreen(0xFF0000);
        auto newView = screen(0x00FF00);
        AnimationCore::switchView(oldView, newView, "cover",
                                  c.direction ? makeObject({{"direction", c.direction}}) : nullptr);
        EXPECT_GT(indexOf(newView), indexOf(oldView));
        EXPECT_EQ(newView->y(), c.startY);
        at(520);
        EXPECT_EQ(newView->y(), 0);
        EXPECT_EQ(oldView->y(), 0);
        EXPECT_FALSE(onStage(oldView));
        TearDown();
    }
}

TEST_F(AnimationCoreTest, FadeOutInFadesOneAfterTheOther) {
    auto oldView = shownScreen(0xFF0000);
    auto newView = screen(0x00FF00);
    AnimationCore::switchView(oldView, newView, "fadeOutIn");
    EXPECT_GT(indexOf(oldView), indexOf(newView));
    // Each fade takes the default half second, so the pair lasts one second. The new view stays at
    // opacity 0 until the second fade begins at 500 ms.
    at(250);
    EXPECT_NEAR(oldView->alpha(), 0.5, 0.1);
    EXPECT_EQ(newView->alpha(), 0);
    at(750);
    EXPECT_EQ(oldView->alpha(), 0);
    EXPECT_NEAR(newView->alpha(), 0.5, 0.1);
    // The old view is already invisible but is detached only when both fades are over.
    EXPECT_TRUE(onStage(oldView));
    at(1020);
    EXPECT_EQ(newView->alpha(), 1);
    EXPECT_FALSE(onStage(oldView));
}

TEST_F(AnimationCoreTest, FadeBlackDarkensTheOldViewThenLightsTheNewOne) {
    auto oldView = shownScreen(0xFF0000);
    auto newView = screen(0x00FF00);
    // The one second covers both halves: darkening until 500 ms, then lighting until 1000 ms. The
    // old view is taken out at the turn, while the overlay hides the change.
    AnimationCore::switchView(oldView, newView, "fadeBlack", makeObject({{"duration", 1}}));
    ASSERT_EQ(overlay()->parent(), stagePtr());
    EXPECT_EQ(overlay()->width(), W);
    EXPECT_EQ(overlay()->height(), H);
    at(250);
    EXPECT_GT(overlay()->alpha(), 0.2);
    EXPECT_LT(overlay()->alpha(), 0.9);
    at(490);
    EXPECT_TRUE(onStage(oldView));
    EXPECT_GT(overlay()->alpha(), 0.95);
    at(540);
    EXPECT_FALSE(onStage(oldView));
    at(750);
    EXPECT_GT(overlay()->alpha(), 0.05) << "the new view is uncovered over the second half";
    EXPECT_LT(overlay()->alpha(), 0.6);
    at(1050);
    EXPECT_EQ(overlay()->parent(), nullptr);
    EXPECT_TRUE(onStage(newView));
}

TEST_F(AnimationCoreTest, RemoveViewFadeToBlackLeavesAnOpaqueOverlayWhereTheViewWas) {
    auto view = shownScreen(0xFF0000);
    // An offset view shows that the overlay is placed where the view was and not simply at the
    // stage's origin.
    view->setX(10);
    AnimationCore::removeView(view, "fadeToBlack");
    at(520);
    EXPECT_FALSE(onStage(view));
    // Nothing removes the overlay after this effect; it stays on the stage until TearDown.
    EXPECT_EQ(overlay()->parent(), stagePtr());
    EXPECT_EQ(overlay()->alpha(), 1);
    EXPECT_EQ(overlay()->x(), 10);
}

TEST_F(AnimationCoreTest, FadeToBlackOutDarkensRemovesAndLightsAgain) {
    auto view = shownScreen(0xFF0000);
    AnimationCore::removeView(view, "fadeToBlackOut");
    EXPECT_EQ(overlay()->alpha(), 0);
    // Here the default half second is shared by both halves, so the overlay is nearly opaque just
    // before 250 ms and the view goes at about that time.
    at(240);
    EXPECT_GT(overlay()->alpha(), 0.9);
    EXPECT_TRUE(onStage(view));
    at(280);
    EXPECT_FALSE(onStage(view)) << "gone once the overlay is opaque";
    at(520);
    EXPECT_EQ(overlay()->parent(), nullptr) << "and the overlay after it has cleared";
}

TEST_F(AnimationCoreTest, AddViewFromBlackUncoversTheNewView) {
    auto view = screen(0x00FF00);
    AnimationCore::addView(stagePtr(), view, "fadeFromBlack");
    EXPECT_EQ(indexOf(view), 0);
    ASSERT_EQ(overlay()->parent(), stagePtr());
    EXPECT_EQ(overlay()->alpha(), 1) << "opaque at once";
    at(250);
    EXPECT_NEAR(overlay()->alpha(), 0.5, 0.1);
    at(520);
    EXPECT_EQ(overlay()->parent(), nullptr);
}

TEST_F(AnimationCoreTest, RemoveViewMoveGoesDownByDefault) {
    auto view = shownScreen(0xFF0000);
    AnimationCore::removeView(view);
    at(520);
    // With no effect named the view moves down to 300, whereas ViewSwitcher::removeView slides it
    // up to -300.
    EXPECT_EQ(view->y(), H);
    EXPECT_FALSE(onStage(view));
}

TEST_F(AnimationCoreTest, FadeHelpersWriteTheTargetOpacityIntoTheOptions) {
    auto view = shownScreen(0xFF0000);
    auto vars = makeObject({{"delay", 0.1}});
    // The 0.1 s delay and 0.4 s fade end together at 500 ms. The opacity is written into the
    // caller's own object, so the same options cannot be taken as unchanged afterwards.
    AnimationCore::fadeOut(view, 0.4, vars);
    EXPECT_EQ(vars->get("alpha").toNumber(), 0);
    at(90);
    EXPECT_EQ(view->alpha(), 1) << "waits for its delay";
    at(520);
    EXPECT_EQ(view->alpha(), 0);
    // The helper changes opacity alone; taking the view off the stage is left to the caller.
    EXPECT_TRUE(onStage(view));
}

}  // namespace

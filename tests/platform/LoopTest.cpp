// The main loop on the headless backend: the order of timers, frame ticks
// and render passes, delayed calls, repeating timers, pollers, the stage's
// sizes and the backend's frames.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "HeadlessStage.hpp"
#include "platform/loop/Timer.hpp"
#include "platform/core/Clock.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/Sprite.hpp"

namespace {

using display_testing::colorNear;
using platform::Callback;
using platform::Event;
using platform::make;
using platform::Timer;
using platform::TimerEvent;

// Callbacks append to one shared log, so comparing the whole vector checks the order of calls as
// well as their times.
class MainLoopTest : public display_testing::HeadlessStage {
protected:
    // The callback keeps its own copy of the label but reaches the log through `this`, so it must
    // not run after the fixture is gone. The time is cut to whole milliseconds: a call at 16.67 is
    // logged as "@16".
    Callback note(const std::string& what) {
        return Callback::lambda([this, what]() { log.push_back(what + "@" + std::to_string(int(platform::milliseconds()))); });
    }
    std::vector<std::string> log;
};

// The clock starts at 0 and frames lie 1000 / 60 ms apart, so the three steps land on 0, 16.67 and
// 33.33 ms, logged as 0, 16 and 33. The 5 ms timer fits both its ticks, and its completion,
// between the first two frames.
TEST_F(MainLoopTest, OneFrameRunsDueTimersThenTheTickThenTheRenderPass) {
    auto node = make<platform::Sprite>();
    stage().addChild(node);
    int frames = 0;
    node->addEventListener(Event::ENTER_FRAME, Callback::lambda([&]() {
                               log.push_back("enterFrame@" + std::to_string(int(platform::milliseconds())));
                               // Asked for during the tick: the pass comes in this frame.
                               if (++frames == 2) stage().invalidate();
                           }));
    // A render pass has to be asked for. The call before the loop starts brings the one at 0, the
    // second tick brings the one at 16, and the third frame has none.
    node->addEventListener(Event::RENDER, note("render"));
    auto timer = make<Timer>(5, 2);
    timer->addEventListener(TimerEvent::TIMER, note("timer"));
    timer->addEventListener(TimerEvent::TIMER_COMPLETE, note("complete"));
    timer->start();
    platform::setTimeout(note("timeout"), 1000.0 / 60);  // due with the second frame, so before it
    stage().invalidate();

    loop().step(3);
    EXPECT_EQ(log, (std::vector<std::string>{"enterFrame@0", "render@0", "timer@5", "timer@10", "complete@10",
                                             "timeout@16", "enterFrame@16", "render@16", "enterFrame@33"}));
    EXPECT_EQ(loop().frameCount(), 3u);
    // The first frame is composited; the later ones change nothing, so show nothing new.
    EXPECT_EQ(backend().presentedFrames(), 1u);
}

TEST_F(MainLoopTest, RenderAskedForDuringTheRenderPassComesNextFrame) {
    // The node is never put on the stage; RENDER is expected to reach it all the same.
    auto node = make<platform::Sprite>();
    int passes = 0;
    node->addEventListener(Event::RENDER, Callback::lambda([&]() {
                               if (++passes == 1) stage().invalidate();
                           }));
    stage().invalidate();
    loop().step(1);
    EXPECT_EQ(passes, 1);
    loop().step(1);
    EXPECT_EQ(passes, 2);
    // The second pass asked for nothing, so a third frame must leave the count at 2.
    loop().step(1);
    EXPECT_EQ(passes, 2);
}

TEST_F(MainLoopTest, DelayedCallsRunOnceAtTheirTimeAndCanBeCancelled) {
    platform::setTimeout(note("a"), 100);
    uint32_t cancelled = platform::setTimeout(note("b"), 50);
    platform::setTimeout(note("c"), 100);  // same time: order of scheduling
    platform::clearTimeout(cancelled);
    // Collected apart from the log, since this call is already due at 10 ms and the log has to be
    // empty at 99.
    std::vector<platform::Value> got;
    platform::setTimeout(Callback::lambda([&](const platform::Value& v) { got.push_back(v); }), 10,
                         {platform::Value(7.0)});
    loop().advance(99);
    EXPECT_TRUE(log.empty());
    // advance() takes a span, not a target time: the clock goes from 99 to 299. Both calls still
    // log 100, so the clock stops at each due time on the way instead of jumping to the end.
    loop().advance(200);
    EXPECT_EQ(log, (std::vector<std::string>{"a@100", "c@100"}));
    // Ends the test here if the call never came, because got[0] would then read past an empty
    // vector.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_DOUBLE_EQ(got[0].toNumber(), 7);
}

TEST_F(MainLoopTest, ACallScheduledByACallWaitsForTheNextTurn) {
    int inner = 0;
    platform::setTimeout(Callback::lambda([&]() {
                             platform::setTimeout(Callback::lambda([&]() { ++inner; }), 0);
                             // Even with a delay of 0 the inner call must not run inside
                             // setTimeout itself.
                             EXPECT_EQ(inner, 0);
                         }),
                         0);
    // Neither advance moves the clock, as both calls are due at once; the inner one must have run
    // exactly once after the two.
    loop().advance(0);
    loop().advance(0);
    EXPECT_EQ(inner, 1);
}

TEST_F(MainLoopTest, IntervalsRepeatUntilCleared) {
    // Declared ahead of the callback, which reads it by reference. It is filled in before the
    // first call, due at 100 ms.
    uint32_t id = 0;
    int calls = 0;
    id = platform::setInterval(Callback::lambda([&]() {
                                   if (++calls == 3) platform::clearInterval(id);
                               }),
                               100);
    // There is room for ten calls here, but the third, at 300 ms, clears the interval from inside
    // its own callback.
    loop().advance(1000);
    EXPECT_EQ(calls, 3);
}

TEST_F(MainLoopTest, CallbacksOfDeadObjectsAreSkipped) {
    struct Target {
        void hit() { ++*hits; }
        int* hits = nullptr;
    };
    int hits = 0;
    auto target = std::make_shared<Target>();
    // The counter lives outside the object, so it can still be read once the target is destroyed.
    target->hits = &hits;
    platform::setTimeout(Callback::bind(target, &Target::hit), 10);
    // Drops the test's only reference before the call is due. Had the callback kept the target
    // alive, hits would be 1.
    target.reset();
    loop().advance(20);
    EXPECT_EQ(hits, 0);
}

TEST_F(MainLoopTest, TimerCountsStopsResetsAndChangesDelay) {
    auto timer = make<Timer>(100);
    int ticks = 0;
    timer->addEventListener(TimerEvent::TIMER, Callback::lambda([&]() { ++ticks; }));
    EXPECT_FALSE(timer->running());
    timer->start();
    // Ticks fall at 100, 200 and 300 ms; the remaining 50 ms are not enough for a fourth.
    loop().advance(350);
    EXPECT_EQ(timer->currentCount(), 3);
    timer->stop();
    loop().advance(500);
    EXPECT_EQ(ticks, 3);
    timer->start();  // counts on from where it stopped
    loop().advance(100);
    EXPECT_EQ(timer->currentCount(), 4);
    timer->setDelay(10);  // the next tick a full new delay from now
    // One millisecond short of the new delay, so nothing may tick yet; the next advance completes
    // the 10 ms.
    loop().advance(9);
    EXPECT_EQ(ticks, 4);
    loop().advance(1);
    EXPECT_EQ(ticks, 5);
    timer->reset();
    EXPECT_EQ(timer->currentCount(), 0);
    EXPECT_FALSE(timer->running());
    // With a delay of 10 ms the two ticks are over after 20 ms, and the timer then stops by itself
    // although 980 ms are left.
    timer->setRepeatCount(2);
    timer->start();
    loop().advance(1000);
    EXPECT_EQ(timer->currentCount(), 2);
    EXPECT_FALSE(timer->running());
    EXPECT_THROW(make<Timer>(-1), platform::RangeError);
}

TEST_F(MainLoopTest, ATimerNobodyKeepsStops) {
    int ticks = 0;
    {
        auto timer = make<Timer>(10);
        // Only the counter is captured. A listener holding its own reference to the timer would
        // keep it alive past the block, and it would go on ticking.
        timer->addEventListener(TimerEvent::TIMER, Callback::lambda([&]() { ++ticks; }));
        timer->start();
        loop().advance(10);
    }
    loop().advance(100);
    EXPECT_EQ(ticks, 1);
    // The dead timer must leave no entry behind in the queue either, not just stay silent.
    EXPECT_EQ(platform::TimerQueue::instance().pending(), 0u);
}

TEST_F(MainLoopTest, FramesFollowTheFrameRate) {
    stage().setFrameRate(10);
    // Without this step the frame due at 0 would be counted too, giving 11 instead of the 10 at
    // 100, 200 and so on up to 1000 ms.
    loop().step(1);  // the frame that was due at the start
    uint64_t before = loop().frameCount();
    loop().advance(1000);
    EXPECT_EQ(loop().frameCount() - before, 10u);
}

TEST_F(MainLoopTest, PollersRunEveryTurnUntilRemoved) {
    int polls = 0;
    uint64_t id = loop().addPoller([&]() { ++polls; });
    loop().step(2);
    // Only a lower bound, because pollers run per turn of the loop and a step to the next frame
    // may take more than one turn.
    EXPECT_GE(polls, 2);
    loop().removePoller(id);
    int after = polls;
    loop().step(2);
    EXPECT_EQ(polls, after);
}

TEST_F(MainLoopTest, RunEndsWhenACallbackQuits) {
    platform::setTimeout(Callback::lambda([&]() { loop().quit(); }), 250);
    // Nothing but the timeout ends this run. The exact 250 checked afterwards shows that the clock
    // goes no further once quit() was called.
    loop().run();
    EXPECT_DOUBLE_EQ(platform::milliseconds(), 250);
}

// --- Stage --------------------------------------------------------------------

TEST_F(MainLoopTest, NoScaleStageFollowsTheWindowAndAnnouncesResizes) {
    int resizes = 0;
    stage().addEventListener(Event::RESIZE, Callback::lambda([&]() { ++resizes; }));
    stage().setWindowSize(300, 120);
    EXPECT_EQ(stage().stageWidth(), 300);
    EXPECT_EQ(stage().stageHeight(), 120);
    EXPECT_EQ(resizes, 1);
    // Setting the same size again is no change, so no second RESIZE may be sent.
    stage().setWindowSize(300, 120);
    EXPECT_EQ(resizes, 1);
    // The new size is checked on the surface after a frame has been rendered into it.
    loop().runFrame();
    EXPECT_EQ(cairo_image_surface_get_width(loop().frameSurface()), 300);
}

TEST_F(MainLoopTest, ContentScaleFactorRendersMorePixelsPerStagePixel) {
    // The checks below show the first two settings to be the content scale and the dpi. The stage
    // keeps its 100 × 50 size while the surface doubles.
    open(100, 50, {2.0, 144, 0});
    EXPECT_EQ(stage().stageWidth(), 100);
    EXPECT_DOUBLE_EQ(stage().contentsScaleFactor(), 2);
    EXPECT_DOUBLE_EQ(stage().dpi(), 144);
    auto s = make<platform::Shape>();
    s->graphics()->beginFill(0xFF0000);
    s->graphics()->drawRect(0, 0, 10, 10);
    stage().addChild(s);
    loop().runFrame();
    EXPECT_EQ(cairo_image_surface_get_width(loop().frameSurface()), 200);
    // At scale 2 the 10 × 10 square fills surface pixels 0 to 19, so 19 is its last red pixel and
    // 20 the first one outside.
    EXPECT_TRUE(colorNear(pixel(19, 19), RED));
    EXPECT_TRUE(colorNear(pixel(20, 20), WHITE));
}

TEST_F(MainLoopTest, ShowAllScalesTheDesignAreaIntoTheWindow) {
    stage().setScaleMode(platform::Stage::SHOW_ALL);
    stage().setAlign("");
    // The scale is the smaller of 400 / 200 and 150 / 150. The area is then 200 pixels wide, which
    // leaves a border of 100 on each side: the square starts at x = 100, so 105 is red and 95 lies
    // in the border.
    stage().setWindowSize(400, 150);  // design 200 × 150: scale 1, centred
    EXPECT_EQ(stage().stageWidth(), 200);
    auto s = make<platform::Shape>();
    s->graphics()->beginFill(0xFF0000);
    s->graphics()->drawRect(0, 0, 10, 10);
    stage().addChild(s);
    loop().runFrame();
    EXPECT_TRUE(colorNear(pixel(105, 5), RED));
    EXPECT_TRUE(colorNear(pixel(95, 5), WHITE));
    // Both ratios are now 2, so no border is left and the square fills pixels 0 to 19 from the
    // corner.
    stage().setWindowSize(400, 300);  // scale 2
    loop().runFrame();
    EXPECT_TRUE(colorNear(pixel(19, 19), RED));
    EXPECT_TRUE(colorNear(pixel(21, 21), WHITE));
    EXPECT_THROW(stage().setScaleMode("zoom"), platform::ArgumentError);
}

TEST_F(MainLoopTest, ScreenshotIsWrittenAsPng) {
    stage().setColor(0x336699);
    loop().runFrame();
    std::string path = ::testing::TempDir() + "kaldora_screenshot_test.png";
    ASSERT_TRUE(backend().writePng(path));
    cairo_surface_t* read = cairo_image_surface_create_from_png(path.c_str());
    // On failure cairo returns a surface in an error state, not null, so the status has to be
    // checked before any pixel is read.
    ASSERT_EQ(cairo_surface_status(read), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(read), 200);
    // The stage colour is set without alpha and must come back from the file fully opaque.
    EXPECT_EQ(platform::surfacePixel(read, 5, 5), 0xFF336699u);
    // The surface read from the file belongs to the test, which has to release it.
    cairo_surface_destroy(read);
    std::remove(path.c_str());
}

}  // namespace

// run() on the headless backend's virtual clock: an idle loop sleeps until
// its next timer, and frames tick at the frame rate while anything needs
// them. The backend records how long each wait was meant to last.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/backends/HeadlessBackend.hpp"
#include "platform/core/Clock.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/Sprite.hpp"
#include "platform/display/Stage.hpp"
#include "platform/loop/MainLoop.hpp"
#include "platform/loop/SkippableTicks.hpp"
#include "platform/loop/Timer.hpp"
#include "platform/loop/Tween.hpp"

namespace {

using platform::Callback;
using platform::Event;
using platform::make;

constexpr double FRAME_MS = 1000.0 / 60;

class WaitRecorder : public platform::HeadlessBackend {
public:
    explicit WaitRecorder(std::vector<double>& waits) : waits_(waits) {}
    void wait(double ms) override {
        waits_.push_back(ms);
        HeadlessBackend::wait(ms);
    }

private:
    std::vector<double>& waits_;
};

class IdleLoopTest : public ::testing::Test {
protected:
    IdleLoopTest() : loop_(std::make_unique<WaitRecorder>(waits), 200, 150) {
        square = make<platform::Shape>();
        square->graphics()->beginFill(0xFF0000);
        square->graphics()->drawRect(0, 0, 20, 20);
        stage().addChild(square);
    }

    platform::Stage& stage() { return *loop_.stage(); }
    static void after(double ms, std::function<void()> action) {
        platform::setTimeout(Callback::lambda(std::move(action)), ms);
    }
    // Runs the loop until the virtual clock reads ms.
    void runUntil(double ms) {
        after(ms - platform::milliseconds(), [this] { loop_.quit(); });
        loop_.run();
        ASSERT_DOUBLE_EQ(platform::milliseconds(), ms);
    }
    size_t longWaits() const {
        size_t n = 0;
        for (double w : waits) n += w > FRAME_MS + 1e-9;
        return n;
    }

    std::vector<double> waits;
    platform::MainLoop loop_;
    std::shared_ptr<platform::Shape> square;
};

TEST_F(IdleLoopTest, AnIdleLoopSleepsUntilItsNextTimer) {
    int fired = 0;
    after(300, [&] { ++fired; });
    runUntil(1000);
    EXPECT_EQ(fired, 1);
    // The first frame shows the stage; then nothing is due but the two timers.
    EXPECT_EQ(waits, (std::vector<double>{300, 700}));
    EXPECT_EQ(loop_.compositeCount(), 1u);
}

// What a timer changes is shown in the turn it runs in, then the loop sleeps again.
TEST_F(IdleLoopTest, AChangeMadeWhileAsleepIsShownAtOnce) {
    int renders = 0;
    square->addEventListener(Event::RENDER, Callback::lambda([&] { ++renders; }));
    const struct {
        const char* what;
        std::function<void()> change;
        uint64_t composites;
    } changes[] = {
        {"a node moved", [&] { square->setX(square->x() + 10); }, 1},
        // Its event comes at once; nothing changed, so nothing is drawn.
        {"a render request", [&] { stage().invalidate(); }, 0},
        {"a new window size", [&] { stage().setWindowSize(stage().windowWidth() + 10, 150); }, 1},
    };
    double now = platform::milliseconds();
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        runUntil(now += 100);  // asleep meanwhile
        const uint64_t before = loop_.compositeCount();
        waits.clear();
        after(300, c.change);
        runUntil(now += 1000);
        EXPECT_EQ(waits, (std::vector<double>{300, 700}));
        EXPECT_EQ(loop_.compositeCount(), before + c.composites);
    }
    EXPECT_EQ(renders, 1);
}

TEST_F(IdleLoopTest, FramesTickAtTheFrameRateWhileSomethingListens) {
    int ticks = 0;
    auto listener = make<platform::Sprite>();
    auto tick = Callback::lambda([&] { ++ticks; });
    listener->addEventListener(Event::ENTER_FRAME, tick);
    runUntil(1000);
    EXPECT_NEAR(ticks, 61, 1);  // 0, 16.7, ..., 1000
    EXPECT_EQ(longWaits(), 0u);
    const int ticked = ticks;

    listener->removeEventListener(Event::ENTER_FRAME, tick);
    waits.clear();
    runUntil(2000);
    EXPECT_EQ(ticks, ticked);
    EXPECT_LE(waits.size(), 2u);  // the frame already due, then asleep
    EXPECT_EQ(longWaits(), 1u);
}

// Besides frame-tick listeners, tweens and pollers keep the loop at the frame rate.
TEST_F(IdleLoopTest, ARunningTweenAndAPollerEachKeepTheFrames) {
    platform::Tweens::to(square, 0.5, {.properties = {{"x", 100}}});
    runUntil(1000);
    EXPECT_DOUBLE_EQ(square->x(), 100);
    // Frame by frame while it ran, one sleep after it ended.
    EXPECT_GE(waits.size(), 30u);
    EXPECT_EQ(longWaits(), 1u);
    EXPECT_GE(loop_.compositeCount(), 30u);

    int polls = 0;
    const uint64_t poller = loop_.addPoller([&] { ++polls; });
    waits.clear();
    runUntil(1500);
    EXPECT_GE(polls, 30);
    EXPECT_EQ(longWaits(), 0u);
    loop_.removePoller(poller);
}

// Under an opaque cover of the whole window, ticks that only listed
// listeners hear wait while the loop sleeps, and are replayed at their times.
class HiddenTicksTest : public IdleLoopTest {
protected:
    HiddenTicksTest() {
        cover = make<platform::Shape>();
        cover->graphics()->beginFill(0x0000FF);
        cover->graphics()->drawRect(0, 0, 200, 150);
        stage().addChild(cover);
        ticker->addEventListener(Event::ENTER_FRAME, Callback::lambda(ticker, 0, [this] {
            ticks.push_back(platform::milliseconds());
            square->setX(square->x() + 1);
        }));
        platform::SkippableTicks::current().add(ticker);
    }

    std::shared_ptr<platform::Shape> cover;
    std::shared_ptr<platform::DisplayObject> ticker = make<platform::DisplayObject>();
    std::vector<double> ticks;  // the clock at each tick
};

TEST_F(HiddenTicksTest, TheLoopSleepsThroughTheTicksAndReplaysThemAtTheirTimes) {
    runUntil(1000);
    const std::vector<double> asleep = ticks;
    const double x = square->x();
    EXPECT_GT(loop_.replayedTicks(), 50u);
    EXPECT_GT(longWaits(), 0u);
    EXPECT_EQ(loop_.compositeCount(), 1u) << "only the first frame";

    // The same second ticking every frame.
    ticks.clear();
    loop_.setTicksWaitWhileHidden(false);
    after(0, [] {});
    runUntil(2000);
    ASSERT_EQ(ticks.size(), asleep.size());
    for (size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i] - 1000, asleep[i], 1e-6) << "tick " << i;
    EXPECT_EQ(square->x() - x, x);
}

struct KeptOnTime {
    const char* what;
    void (*make)(platform::Shape& cover, platform::DisplayObject& ticker);
};

class WhatCanShowKeepsTheTicksOnTime : public HiddenTicksTest, public ::testing::WithParamInterface<KeptOnTime> {};

TEST_P(WhatCanShowKeepsTheTicksOnTime, NoTickWaits) {
    GetParam().make(*cover, *ticker);
    runUntil(1000);
    EXPECT_EQ(longWaits(), 0u);
    EXPECT_EQ(loop_.replayedTicks(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    HiddenTicks, WhatCanShowKeepsTheTicksOnTime,
    ::testing::Values(
        KeptOnTime{"CoverShortOfTheWindow", [](platform::Shape& cover, platform::DisplayObject&) { cover.setScaleX(0.9); }},
        KeptOnTime{"ListenerNotListed",
                   [](platform::Shape&, platform::DisplayObject& ticker) {
                       platform::SkippableTicks::current().remove(ticker);
                   }},
        KeptOnTime{"ListedListenerChangingWhatShows",
                   [](platform::Shape& cover, platform::DisplayObject& ticker) {
                       ticker.addEventListener(Event::ENTER_FRAME, Callback::lambda([&cover] {
                                                   cover.setAlpha(cover.alpha() == 1 ? 0.99 : 1);
                                               }));
                   }}),
    [](const auto& param) { return std::string(param.param.what); });

// A tween's end calls out: the loop wakes for the frame it ends on, so what
// its onComplete starts (here a timer) runs on time.
TEST_F(HiddenTicksTest, ATweenUnderTheCoverEndsOnTheFrameItWouldHaveEndedOn) {
    auto endOfAWalk = [this] {
        double endedAt = -1, timerAt = -1;
        const double start = platform::milliseconds();
        const auto ended = Callback::lambda([&] {
            endedAt = platform::milliseconds();
            after(100, [&] { timerAt = platform::milliseconds(); });
        });
        platform::Tweens::to(square, 0.5, {.properties = {{"y", 100}}, .onComplete = ended});
        runUntil(start + 1000);
        return std::pair{endedAt - start, timerAt - start};
    };
    const auto asleep = endOfAWalk();
    EXPECT_GT(loop_.replayedTicks(), 0u);
    loop_.setTicksWaitWhileHidden(false);
    after(0, [] {});
    const auto awake = endOfAWalk();
    EXPECT_NEAR(asleep.first, awake.first, 1e-6);
    EXPECT_NEAR(asleep.second, awake.second, 1e-6);
    EXPECT_GE(asleep.first, 500);
    EXPECT_LT(asleep.first, 500 + FRAME_MS);
}

}  // namespace

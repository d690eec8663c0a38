// The runtime context: each loop has its own timers, tweens and inputs,
// runtimes nest, and nodes made before any loop still get its frames.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/backends/HeadlessBackend.hpp"
#include "platform/core/Callback.hpp"
#include "platform/core/Clock.hpp"
#include "platform/core/Random.hpp"
#include "platform/display/RenderCache.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/Sprite.hpp"
#include "platform/display/Stage.hpp"
#include "platform/pixels/ColorTransform.hpp"
#include "platform/text/TextField.hpp"
#include "platform/text/TextLayout.hpp"
#include "platform/input/Input.hpp"
#include "platform/loop/MainLoop.hpp"
#include "platform/core/Runtime.hpp"
#include "platform/loop/Timer.hpp"
#include "platform/loop/Tween.hpp"
#include "platform/store/LocalStore.hpp"

namespace {

using platform::Callback;
using platform::make;
using platform::MainLoop;
using platform::Runtime;

// Creating a loop also makes its runtime the current one, and destroying it ends that. The tests
// therefore control lifetimes with blocks and unique pointers.
std::unique_ptr<MainLoop> headlessLoop() {
    return std::make_unique<MainLoop>(std::make_unique<platform::HeadlessBackend>(), 100, 100);
}

TEST(Runtime, WhatOneLoopScheduledNeverReachesTheNext) {
    bool fired = false;
    // The node outlives the first loop, so its x would show a tween that went on running.
    auto node = make<platform::Sprite>();
    {
        auto first = headlessLoop();
        platform::setTimeout(Callback::lambda([&] { fired = true; }), 10);
        platform::Tweens::to(node, 1, {.properties = {{"x", 100}}});
        EXPECT_EQ(platform::Tweens::count(), 1u);
    }
    auto second = headlessLoop();
    // Both are checked before time moves, so leftovers cannot hide by finishing first.
    EXPECT_EQ(platform::TimerQueue::instance().pending(), 0u);
    EXPECT_EQ(platform::Tweens::count(), 0u);
    // Two seconds are past both the 10 ms timeout and the one second tween, so either would have
    // shown by now.
    second->advance(2000);
    EXPECT_FALSE(fired);
    EXPECT_EQ(node->x(), 0) << "the first loop's tween died with it";
}

// Owned only by waiting work; as it dies it stops a timer, kills tweens and
// schedules a call, as a screen does that a screen switch's pending call
// keeps alive at the end of the program.
struct HeldByWaitingWork {
    std::shared_ptr<platform::Timer> timer = make<platform::Timer>(1000.0);
    std::shared_ptr<platform::Sprite> node = make<platform::Sprite>();
    bool* died;
    explicit HeldByWaitingWork(bool* flag) : died(flag) { timer->start(); }
    ~HeldByWaitingWork() {
        timer->stop();
        platform::Tweens::killTweensOf(node);
        platform::setTimeout(Callback::lambda([] {}), 10);
        *died = true;
    }
};

TEST(Runtime, WhatOnlyWaitingWorkHoldsDiesBeforeTheServicesGo) {
    for (const char* holder : {"timeout", "tween"}) {
        SCOPED_TRACE(holder);
        bool died = false;
        auto moving = make<platform::Sprite>();
        {
            auto loop = headlessLoop();
            auto held = std::make_shared<HeldByWaitingWork>(&died);
            if (std::string(holder) == "timeout") {
                platform::setTimeout(Callback::lambda([held] {}), 500);
            } else {
                platform::Tweens::to(moving, 1,
                                     {.properties = {{"x", 10}}, .onComplete = Callback::lambda([held] {})});
            }
            loop->advance(100);
        }
        EXPECT_TRUE(died);
    }
}

TEST(Runtime, RuntimesNestAndTheOuterOneComesBack) {
    Runtime outer;
    EXPECT_EQ(&Runtime::current(), &outer);
    platform::TimerQueue* outerTimers = &platform::TimerQueue::instance();
    {
        auto loop = headlessLoop();
        EXPECT_EQ(&Runtime::current(), &loop->runtime());
        EXPECT_NE(&platform::TimerQueue::instance(), outerTimers);
        EXPECT_EQ(&platform::Input::of(*loop), &platform::Input::of(*loop->stage())) << "one input per stage";
    }
    // The loop has been destroyed at the end of the block, which must bring back the same outer
    // runtime and not a new one.
    EXPECT_EQ(&Runtime::current(), &outer);
    EXPECT_EQ(&platform::TimerQueue::instance(), outerTimers);
}

// A loop's caches die with it: the next loop draws from scratch, and no
// test clears a cache by hand.
TEST(Runtime, TheNextRuntimeStartsWithEmptyCaches) {
    {
        auto first = headlessLoop();
        auto tinted = make<platform::Shape>();
        tinted->graphics()->beginFill(0xFF8000, 1);
        tinted->graphics()->drawRect(0, 0, 40, 40);
        tinted->setColorTransform(platform::ColorTransform(1, 1, 1, 1, 10, 0, 0, 0));  // drawn as a kept layer
        first->stage()->addChild(tinted);
        first->stage()->addChild(make<platform::TextField>());  // laid out empty first
        first->runFrame();
        ASSERT_GT(platform::RenderCache::instance().surfaces(), 0u);
        ASSERT_GT(platform::TextLayout::sharedEmptyLayouts(), 0u);
    }
    auto second = headlessLoop();
    EXPECT_EQ(platform::RenderCache::instance().surfaces(), 0u);
    EXPECT_EQ(platform::RenderCache::instance().bytes(), 0u);
    EXPECT_EQ(platform::TextLayout::sharedEmptyLayouts(), 0u);
}

// A store opened in one run is read again in the next: what the first
// changed and never flushed is not there.
TEST(Runtime, TheNextRuntimeOpensItsLocalStoresAgain) {
    std::shared_ptr<platform::LocalStore> first;
    {
        Runtime run;
        first = platform::LocalStore::open("runtime-test-unflushed");
        first->data()->set("seen", true);
        EXPECT_EQ(platform::LocalStore::open("runtime-test-unflushed"), first) << "one store a name in a run";
    }
    Runtime next;
    auto again = platform::LocalStore::open("runtime-test-unflushed");
    EXPECT_NE(again, first);
    EXPECT_TRUE(again->data()->get("seen").isUndefined());
}

// The clock is the runtime's: a loop's virtual clock neither starts from
// nor leaves anything in the runtime around it.
TEST(Runtime, EachRuntimeHasItsOwnClock) {
    {
        Runtime outer;
        platform::useVirtualClock(5);
        {
            auto loop = headlessLoop();
            loop->advance(100);
            EXPECT_EQ(platform::milliseconds(), 100);
        }
        EXPECT_TRUE(platform::isVirtualClock());
        EXPECT_EQ(platform::milliseconds(), 5);
    }
    EXPECT_FALSE(platform::isVirtualClock()) << "the virtual clock went with its runtime";
}

// So is the random source: a loop that seeds and draws leaves the sequence
// of the runtime around it where it was.
TEST(Runtime, EachRuntimeHasItsOwnRandomSource) {
    Runtime outer;
    platform::seedRandom(1);
    const double expected = platform::random();
    platform::seedRandom(1);
    {
        auto loop = headlessLoop();
        platform::seedRandom(2);
        platform::random();
    }
    EXPECT_EQ(platform::random(), expected);
}

TEST(Runtime, ANodeMadeBeforeTheLoopGetsItsFrames) {
    auto early = make<platform::Sprite>();  // no runtime alive: the process-wide one
    int ticks = 0;
    early->addEventListener(platform::Event::ENTER_FRAME, Callback::lambda([&] { ++ticks; }));
    auto loop = headlessLoop();
    loop->step(3);
    // Three frames give exactly three events: the listener is neither lost nor registered twice
    // when the loop appears.
    EXPECT_EQ(ticks, 3);
}

}  // namespace

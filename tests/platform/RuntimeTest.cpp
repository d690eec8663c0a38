// The runtime context: each loop has its own timers, tweens and inputs,
// runtimes nest, and nodes made before any loop still get its frames.

#include <gtest/gtest.h>

#include <memory>

#include "platform/backends/HeadlessBackend.hpp"
#include "platform/core/Callback.hpp"
#include "platform/core/Clock.hpp"
#include "platform/display/Sprite.hpp"
#include "platform/input/Input.hpp"
#include "platform/loop/MainLoop.hpp"
#include "platform/core/Runtime.hpp"
#include "platform/loop/Timer.hpp"
#include "platform/loop/Tween.hpp"

namespace {

using platform::Callback;
using platform::make;
using platform::MainLoop;
using platform::Runtime;

std::unique_ptr<MainLoop> headlessLoop() {
    return std::make_unique<MainLoop>(std::make_unique<platform::HeadlessBackend>(), 100, 100);
}

TEST(Runtime, WhatOneLoopScheduledNeverReachesTheNext) {
    bool fired = false;
    auto node = make<platform::Sprite>();
    {
        auto first = headlessLoop();
        platform::setTimeout(Callback::lambda([&] { fired = true; }), 10);
        platform::Tweens::to(node, 1, {.properties = {{"x", 100}}});
        EXPECT_EQ(platform::Tweens::count(), 1u);
    }
    auto second = headlessLoop();
    EXPECT_EQ(platform::TimerQueue::instance().pending(), 0u);
    EXPECT_EQ(platform::Tweens::count(), 0u);
    second->advance(2000);
    EXPECT_FALSE(fired);
    EXPECT_EQ(node->x(), 0) << "the first loop's tween died with it";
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
    EXPECT_EQ(&Runtime::current(), &outer);
    EXPECT_EQ(&platform::TimerQueue::instance(), outerTimers);
}

TEST(Runtime, ANodeMadeBeforeTheLoopGetsItsFrames) {
    auto early = make<platform::Sprite>();  // no runtime alive: the process-wide one
    int ticks = 0;
    early->addEventListener(platform::Event::ENTER_FRAME, Callback::lambda([&] { ++ticks; }));
    auto loop = headlessLoop();
    loop->step(3);
    EXPECT_EQ(ticks, 3);
}

}  // namespace

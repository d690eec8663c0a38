#pragma once
// A fixture for transitions: a 400 × 300 stage on the headless backend with
// a frame every 10 ms, and full-stage screens to move about on it.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "platform/backends/HeadlessBackend.hpp"
#include "platform/core/Clock.hpp"
#include "platform/display/Sprite.hpp"
#include "platform/display/Stage.hpp"
#include "platform/loop/MainLoop.hpp"

namespace transition_testing {

class TransitionStage : public ::testing::Test {
protected:
    static constexpr int W = 400;
    static constexpr int H = 300;

    void SetUp() override {
        loop_.reset();  // one runtime (and virtual clock) at a time
        loop_ = std::make_unique<platform::MainLoop>(std::make_unique<platform::HeadlessBackend>(), W, H);
        stage().setScaleMode(platform::Stage::NO_SCALE);
        stage().setAlign("TL");
        stage().setFrameRate(100);
        start_ = platform::milliseconds();
    }
    void TearDown() override { loop_.reset(); }

    platform::Stage& stage() { return *loop_->stage(); }
    std::shared_ptr<platform::Stage> stagePtr() { return loop_->stage(); }
    // Runs the loop until `ms` after the test began.
    void at(double ms) { loop_->advance(start_ + ms - platform::milliseconds()); }

    // A screen as large as the stage, in one colour.
    static std::shared_ptr<platform::Sprite> screen(uint32_t rgb) {
        auto s = platform::make<platform::Sprite>();
        s->graphics()->beginFill(rgb);
        s->graphics()->drawRect(0, 0, W, H);
        s->graphics()->endFill();
        return s;
    }
    // A screen on the stage.
    std::shared_ptr<platform::Sprite> shownScreen(uint32_t rgb) {
        auto s = screen(rgb);
        stage().addChild(s);
        return s;
    }
    bool onStage(const std::shared_ptr<platform::Sprite>& s) { return s->parent() != nullptr; }
    int indexOf(const std::shared_ptr<platform::Sprite>& s) { return stage().getChildIndex(s); }

private:
    std::unique_ptr<platform::MainLoop> loop_;
    double start_ = 0;
};

}  // namespace transition_testing

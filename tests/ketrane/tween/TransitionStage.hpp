#pragma once
// A fixture for transitions: a 400 × 300 stage on the headless backend with
// a frame every 10 ms, and full-stage screens to move about on it.

#include <cstdint>
#include <memory>

#include "HeadlessStageFixture.hpp"
#include "platform/core/Clock.hpp"
#include "platform/display/Sprite.hpp"

namespace transition_testing {

class TransitionStage : public test_support::HeadlessStageFixture {
protected:
    static constexpr int W = 400;
    static constexpr int H = 300;

    void SetUp() override {
        open(W, H);
        stage().setFrameRate(100);
        start_ = platform::milliseconds();
    }

    // Runs the loop until `ms` after the test began.
    void at(double ms) { loop().advance(start_ + ms - platform::milliseconds()); }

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
    double start_ = 0;
};

}  // namespace transition_testing

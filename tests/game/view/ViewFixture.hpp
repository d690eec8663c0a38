#pragma once
// A headless main loop with a 1136 x 640 stage for the play field's views,
// the toolkit initialised on it as the game does (its labels draw in the
// toolkit's render passes), and the display's random stream seeded so
// every run draws the same.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "game/model/RandomStreams.hpp"
#include "platform/backends/HeadlessBackend.hpp"
#include "platform/display/Stage.hpp"
#include "platform/loop/MainLoop.hpp"
#include "platform/loop/Tween.hpp"
#include "vornui/VornTheme.hpp"
#include "vornui/VornUI.hpp"

namespace view_testing {

inline constexpr int STAGE_WIDTH = 1136, STAGE_HEIGHT = 640;

inline int channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

class ViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        model::seedRandomStreams(20241223);
        auto backend = std::make_unique<platform::HeadlessBackend>();
        backend_ = backend.get();
        loop_ = std::make_unique<platform::MainLoop>(std::move(backend), STAGE_WIDTH, STAGE_HEIGHT);
        stage().setScaleMode(platform::Stage::NO_SCALE);
        stage().setAlign("TL");
        vornui::VornUI::init(loop_->stage(), std::make_shared<vornui::VornTheme>("minLength"));
    }
    void TearDown() override { loop_.reset(); }

    platform::MainLoop& loop() { return *loop_; }
    platform::Stage& stage() { return *loop_->stage(); }
    platform::HeadlessBackend& backend() { return *backend_; }
    uint32_t pixelAfterFrame(int x, int y) {
        loop_->runFrame();
        return backend_->pixel(x, y);
    }

private:
    std::unique_ptr<platform::MainLoop> loop_;
    platform::HeadlessBackend* backend_ = nullptr;
};

}  // namespace view_testing

#pragma once
// A test on a stage of its own: a main loop on the headless backend (so a
// runtime of its own, on the virtual clock), the stage not scaling its
// content and anchored top-left as the game sets it, and the pixels of the
// frames it composites. open() again is a new program on a new stage.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "platform/backends/HeadlessBackend.hpp"
#include "platform/display/Stage.hpp"
#include "platform/loop/MainLoop.hpp"

namespace test_support {

class HeadlessStageFixture : public ::testing::Test {
protected:
    void TearDown() override { close(); }

    void open(int width, int height, platform::HeadlessBackend::Options options = {}) {
        close();  // one runtime (and virtual clock) at a time
        auto backend = std::make_unique<platform::HeadlessBackend>(options);
        backend_ = backend.get();
        loop_ = std::make_unique<platform::MainLoop>(std::move(backend), width, height);
        stage().setScaleMode(platform::Stage::NO_SCALE);
        stage().setAlign("TL");
    }
    // The loop goes, and with its runtime whatever the program kept.
    void close() {
        loop_.reset();
        backend_ = nullptr;
    }

    platform::MainLoop& loop() { return *loop_; }
    platform::Stage& stage() { return *loop_->stage(); }
    const std::shared_ptr<platform::Stage>& stagePtr() { return loop_->stage(); }
    platform::HeadlessBackend& backend() { return *backend_; }

    // A frame now, whatever changed.
    void frame() { loop_->runFrame(); }
    // A pixel of the last frame, and of a frame composited first.
    uint32_t pixel(int x, int y) { return backend_->pixel(x, y); }
    uint32_t pixelAfterFrame(int x, int y) {
        frame();
        return pixel(x, y);
    }

private:
    std::unique_ptr<platform::MainLoop> loop_;
    platform::HeadlessBackend* backend_ = nullptr;
};

}  // namespace test_support

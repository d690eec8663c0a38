#pragma once
// A fixture for toolkit tests: a headless loop whose stage does not scale
// its content, the toolkit root initialised on it (with a theme or none),
// and a render pass on demand.

#include <gtest/gtest.h>

#include <memory>

#include "platform/backends/HeadlessBackend.hpp"
#include "platform/display/Stage.hpp"
#include "platform/loop/MainLoop.hpp"
#include "vornui/VornTheme.hpp"
#include "vornui/VornUI.hpp"

namespace vornui_testing {

class ToolkitStage : public ::testing::Test {
protected:
    // The loop first: the toolkit's roots go with its runtime.
    void TearDown() override { loop_.reset(); }

    // A new stage of that size; the root is initialised on it with a theme
    // of the method, or without a theme for an empty method.
    void open(int width, int height, const std::string& scaleMethod = "minLength",
              platform::HeadlessBackend::Options options = {}) {
        loop_.reset();
        auto backend = std::make_unique<platform::HeadlessBackend>(options);
        backend_ = backend.get();
        loop_ = std::make_unique<platform::MainLoop>(std::move(backend), width, height);
        stage().setScaleMode(platform::Stage::NO_SCALE);
        stage().setAlign("TL");
        theme_ = scaleMethod.empty() ? nullptr : std::make_shared<vornui::VornTheme>(scaleMethod);
        vornui::VornUI::init(loop_->stage(), theme_);
    }

    // The next render pass, with a composite.
    void pass() { loop_->runFrame(); }
    void resizeStage(int width, int height) { stage().setWindowSize(width, height); }

    platform::MainLoop& loop() { return *loop_; }
    platform::Stage& stage() { return *loop_->stage(); }
    const std::shared_ptr<platform::Stage>& stagePtr() { return loop_->stage(); }
    platform::HeadlessBackend& backend() { return *backend_; }
    const std::shared_ptr<vornui::VornTheme>& theme() { return theme_; }

private:
    std::unique_ptr<platform::MainLoop> loop_;
    platform::HeadlessBackend* backend_ = nullptr;
    std::shared_ptr<vornui::VornTheme> theme_;
};

}  // namespace vornui_testing

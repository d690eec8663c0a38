#pragma once
// A headless 1136 × 640 stage with the first toolkit generation on it, set
// up as the game sets them, one render pass run: what the toolkit
// benchmarks build their scenes on.

#include <memory>

#include "platform/backends/HeadlessBackend.hpp"
#include "platform/display/Stage.hpp"
#include "platform/input/Input.hpp"
#include "platform/loop/MainLoop.hpp"
#include "vornui/VornTheme.hpp"
#include "vornui/VornUI.hpp"

namespace bench {

struct ToolkitStage {
    std::unique_ptr<platform::MainLoop> loop;

    ToolkitStage() {
        loop = std::make_unique<platform::MainLoop>(std::make_unique<platform::HeadlessBackend>(), 1136, 640);
        loop->stage()->setScaleMode(platform::Stage::NO_SCALE);
        loop->stage()->setAlign("TL");
        vornui::VornUI::init(loop->stage(), std::make_shared<vornui::VornTheme>("minLength"));
        loop->advance(0);
    }
    ToolkitStage(const ToolkitStage&) = delete;
    ToolkitStage& operator=(const ToolkitStage&) = delete;
    platform::Input& input() { return platform::Input::of(*loop); }
};

}  // namespace bench

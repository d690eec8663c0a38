#pragma once
// A fixture for toolkit tests: a headless stage with the toolkit root
// initialised on it (with a theme or none), and a render pass on demand.

#include <memory>
#include <string>

#include "HeadlessStageFixture.hpp"
#include "vornui/VornTheme.hpp"
#include "vornui/VornUI.hpp"

namespace vornui_testing {

class ToolkitStage : public test_support::HeadlessStageFixture {
protected:
    // A new stage of that size; the root is initialised on it with a theme
    // of the method, or without a theme for an empty method.
    void open(int width, int height, const std::string& scaleMethod = "minLength",
              platform::HeadlessBackend::Options options = {}) {
        HeadlessStageFixture::open(width, height, options);
        theme_ = scaleMethod.empty() ? nullptr : std::make_shared<vornui::VornTheme>(scaleMethod);
        vornui::VornUI::init(stagePtr(), theme_);
    }

    // The next render pass, with a composite.
    void pass() { frame(); }
    void resizeStage(int width, int height) { stage().setWindowSize(width, height); }

    const std::shared_ptr<vornui::VornTheme>& theme() { return theme_; }

private:
    std::shared_ptr<vornui::VornTheme> theme_;
};

}  // namespace vornui_testing

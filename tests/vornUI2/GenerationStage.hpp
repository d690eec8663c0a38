#pragma once
// A fixture for tests that run the same case on both toolkit generations:
// the first generation's control stage, the second root initialised on
// demand (each stage's loop starts both roots afresh), and probes of the one
// deferred-call queue.

#include <memory>
#include <string>

#include "../vornui/ControlStage.hpp"
#include "platform/core/Callback.hpp"
#include "vornUI2/VornUI2.hpp"
#include "vornUI2/theme/VornTheme.hpp"
#include "vornui/components/Component.hpp"
#include "vornui/components/Page.hpp"

namespace vornUI2_testing {

enum class Generation { First, Second };

inline const char* nameOf(Generation g) { return g == Generation::First ? "first" : "second"; }

class GenerationStage : public vornui_testing::ControlStage {
protected:
    // The second root on the open stage with a theme of the method.
    void initSecond(const std::string& scaleMethod) {
        secondTheme_ = std::make_shared<vornUI2::theme::VornTheme>(scaleMethod);
        vornUI2::VornUI2::init(stagePtr(), secondTheme_);
    }

    // A first-generation page filling the stage, as every screen, laid out.
    std::shared_ptr<vornui::components::Page> page() {
        auto p = platform::make<vornui::components::Page>();
        stage().addChild(p);
        pass();
        return p;
    }

    // Whether the component's layout (or redraw) waits in the first root's queue.
    static bool layoutPending(const std::shared_ptr<vornui::components::Component>& c) {
        return vornui::VornUI::render().isPending(
            platform::Callback::bind(c, &vornui::components::Component::calcSize));
    }
    static bool redrawPending(const std::shared_ptr<vornui::components::Component>& c) {
        return vornui::VornUI::render().isPending(
            platform::Callback::bind(c, &vornui::components::Component::redraw));
    }

private:
    std::shared_ptr<vornUI2::theme::VornTheme> secondTheme_;
};

}  // namespace vornUI2_testing

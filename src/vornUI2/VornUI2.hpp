#pragma once
// The second generation's static root: its own stage size, design
// references, theme, scale and dispatcher of scale changes, on the state
// class the first root uses. It has no skins or text formats by name, no
// rounded stage sizes and no Back key. Its render manager is never fed:
// every component defers through the first root's one queue.

#include <memory>

#include "vornui/ToolkitRoot.hpp"

namespace vornUI2 {

namespace theme {
class VornTheme;
}

class VornUI2 {
public:
    // The root's state; settable values (designDPI, currentDPI, screen
    // pixel sizes, tabletScreenMinimumInches) are written there.
    static vornui::ToolkitRoot& root();

    static void init(const std::shared_ptr<platform::Stage>& stage,
                     const std::shared_ptr<theme::VornTheme>& theme = nullptr);
    // Back to the state before init, without the style functions of its
    // classes (a new program state, as in tests).
    static void reset();

    static std::shared_ptr<platform::Stage> stage() { return root().stage(); }
    static double stageWidth() { return root().stageWidth; }
    static double stageHeight() { return root().stageHeight; }
    static double designWidth() { return root().designWidth; }
    static double designHeight() { return root().designHeight; }
    static double designDPI() { return root().designDPI; }
    static double currentDPI() { return root().currentDPI; }
    static vornui::managers::RenderManager& render() { return root().render(); }
    static const std::shared_ptr<platform::EventDispatcher>& dispatcher() { return root().dispatcher(); }

    static std::shared_ptr<theme::VornTheme> theme();
    static void setTheme(const std::shared_ptr<theme::VornTheme>& theme);

    // The theme's values, or 1 without a theme.
    static double scale() { return root().scale(); }
    static double widthScale() { return root().widthScale(); }
    static double heightScale() { return root().heightScale(); }
    static double minScale() { return root().minScale(); }
    static double maxScale() { return root().maxScale(); }
    static double stageMinLength() { return root().stageMinLength(); }
    static double stageMaxLength() { return root().stageMaxLength(); }

    static double screenInchesX(const platform::Stage& stage) { return root().screenInchesX(stage); }
    static double screenInchesY(const platform::Stage& stage) { return root().screenInchesY(stage); }
    static bool isTablet(const platform::Stage& stage) { return root().isTablet(stage); }
    static bool isPhone(const platform::Stage& stage) { return root().isPhone(stage); }
};

}  // namespace vornUI2

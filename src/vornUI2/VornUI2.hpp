#pragma once
// The second generation's static root: its own stage size, design
// references, theme, scale and dispatcher of scale changes, on the state
// class the first root uses. It has no skins or text formats by name, no
// rounded stage sizes and no Back key. Its render manager is never fed:
// every component defers through the first root's one queue. Its state,
// with the style functions its theme installs, belongs to the current
// runtime, as the first root's does.

#include <memory>

#include "vornui/RootFacade.hpp"
#include "vornui/ToolkitRoot.hpp"

namespace vornUI2 {

namespace theme {
class VornTheme;
}

class VornUI2 : public vornui::RootFacade<VornUI2> {
public:
    // The root's state; settable values (designDPI, currentDPI, screen
    // pixel sizes, tabletScreenMinimumInches) are written there.
    static vornui::ToolkitRoot& root();

    static void init(const std::shared_ptr<platform::Stage>& stage,
                     const std::shared_ptr<theme::VornTheme>& theme = nullptr);

    static std::shared_ptr<theme::VornTheme> theme();
    static void setTheme(const std::shared_ptr<theme::VornTheme>& theme);
};

}  // namespace vornUI2

/*
 * Static functions that forward to a single ToolkitRoot, constructed on the first call of root()
 * and shared by every caller.
 */
#include "vornUI2/VornUI2.hpp"

#include "vornUI2/components/Button.hpp"
#include "vornUI2/components/Label.hpp"
#include "vornUI2/theme/VornTheme.hpp"

namespace vornUI2 {

vornui::ToolkitRoot& VornUI2::root() {
    // The shared state class as it is: this root adds nothing to it.
    static vornui::ToolkitRoot r;
    return r;
}

void VornUI2::init(const std::shared_ptr<platform::Stage>& stage, const std::shared_ptr<theme::VornTheme>& theme) {
    root().init(stage, theme);
}

void VornUI2::reset() {
    root().reset();
    components::Label::setDefaultStyleFactory(nullptr);
    components::Button::setDefaultStyleFactory(nullptr);
}

std::shared_ptr<theme::VornTheme> VornUI2::theme() {
    // The cast is unchecked, so a theme set directly through root() must be a VornTheme too, as
    // init and setTheme require.
    return std::static_pointer_cast<theme::VornTheme>(root().theme());
}

void VornUI2::setTheme(const std::shared_ptr<theme::VornTheme>& theme) { root().setTheme(theme); }

}  // namespace vornUI2

#include "vornUI2/VornUI2.hpp"

#include "platform/core/Runtime.hpp"
#include "vornUI2/theme/VornTheme.hpp"

namespace vornUI2 {

namespace {
// The shared state class as it is (this root adds nothing to it), under a
// type of its own for the runtime.
class SecondGenerationRoot : public vornui::ToolkitRoot {};
}  // namespace

vornui::ToolkitRoot& VornUI2::root() { return platform::Runtime::current().service<SecondGenerationRoot>(); }

void VornUI2::init(const std::shared_ptr<platform::Stage>& stage, const std::shared_ptr<theme::VornTheme>& theme) {
    root().init(stage, theme);
}

std::shared_ptr<theme::VornTheme> VornUI2::theme() {
    // The cast is unchecked, so a theme set directly through root() must be a VornTheme too, as
    // init and setTheme require.
    return std::static_pointer_cast<theme::VornTheme>(root().theme());
}

void VornUI2::setTheme(const std::shared_ptr<theme::VornTheme>& theme) { root().setTheme(theme); }

}  // namespace vornUI2

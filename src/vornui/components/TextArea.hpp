#pragma once
// A text input for several lines of wrapped text, aligned top left, whose
// field always fills the whole box; text that does not fit scrolls inside
// the field: the caret stays in view as the user types and moves, and the
// wheel scrolls by lines.

#include <memory>
#include <string>

#include "vornui/components/TextInput.hpp"

namespace vornui::components {

class TextArea : public TextInput {
    PLATFORM_REFLECTED(TextArea)
public:
    explicit TextArea(platform::ConstructKey key, std::string text = "", platform::Value dataSource = nullptr);

    void initialize() override;
    void resize() override;

private:
    void onWheel(const std::shared_ptr<platform::Event>& e);
};

}  // namespace vornui::components

#pragma once
// A text input for several lines of wrapped text, aligned top left, whose
// field always fills the whole box; text that does not fit scrolls inside
// the field.

#include <string>

#include "vornui/components/TextInput.hpp"

namespace vornui::components {

class TextArea : public TextInput {
    PLATFORM_REFLECTED(TextArea)
public:
    explicit TextArea(platform::ConstructKey key, std::string text = "", platform::Value dataSource = nullptr);

    void initialize() override;
    void resize() override;
};

}  // namespace vornui::components

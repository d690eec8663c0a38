#pragma once
// The list's default cell: a radio button with the root's "buttonNormal"
// skin and a black label 10 pixels from its left edge, centred vertically.

#include <string>

#include "vornui/components/RadioButton.hpp"

namespace vornui::components {

class ListItem : public RadioButton {
    PLATFORM_REFLECTED(ListItem)
public:
    explicit ListItem(platform::ConstructKey key, std::string text = "", platform::Value dataSource = nullptr);

    void createChildren() override;
};

}  // namespace vornui::components

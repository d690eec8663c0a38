#pragma once
// A toggle button that a click can only select: a click on an enabled,
// unselected radio button selects it; any other click does nothing, and no
// click runs the click handler. Unselecting is left to its group or code.

#include <string>

#include "vornui/components/Button.hpp"

namespace vornui::components {

class RadioButton : public Button {
    PLATFORM_REFLECTED(RadioButton)
public:
    explicit RadioButton(platform::ConstructKey key, std::string text = "", platform::Value dataSource = nullptr);

    void preinitialize() override;
    // Puts the radio button's own click answer in place of the button's.
    void initialize() override;

protected:
    void onRadioClick(const std::shared_ptr<platform::Event>& e);
};

}  // namespace vornui::components

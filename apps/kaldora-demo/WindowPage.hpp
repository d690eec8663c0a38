#pragma once
// The gallery's first page: a plain button that turns green and counts its
// clicks, and a text field to type into, drawn straight on the runtime's
// display tree. The Xvfb smoke test and the script test click and read
// them here. Reported as lines:
//   click N       the button was clicked, N times so far
//   change TEXT   the field's text after a user edit

#include <memory>
#include <ostream>

#include "vornui/components/Page.hpp"

namespace demo {

// Where things are, in stage pixels from the page's top left.
struct DemoLayout {
    static constexpr double BUTTON_X = 40, BUTTON_Y = 40, BUTTON_WIDTH = 240, BUTTON_HEIGHT = 80;
    static constexpr double FIELD_X = 40, FIELD_Y = 160, FIELD_WIDTH = 400, FIELD_HEIGHT = 48;
    static constexpr uint32_t BACKGROUND = 0x2E4057;
    static constexpr uint32_t BUTTON_IDLE = 0x3A7BD5;
    static constexpr uint32_t BUTTON_CLICKED = 0x2EAD5C;
};

std::shared_ptr<vornui::components::Page> makeWindowPage(std::ostream& log);

}  // namespace demo

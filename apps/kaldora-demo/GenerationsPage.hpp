#pragma once
// The gallery's page of the two toolkit generations together: a
// second-generation label (with its visible background colour) and a
// second-generation toggle button inside a first-generation container,
// all laid out again whenever the window is resized. What the user does is
// reported as lines:
//   generations select TYPE     the button became selected; TYPE is the
//                               type of the event its handler received
//   generations unselect TYPE   the same for becoming unselected

#include <memory>
#include <ostream>

#include "vornui/components/Page.hpp"

namespace demo {

// Where things are, in design units, from the centre of the first-generation box.
struct GenerationsLayout {
    static constexpr double BOX_PERCENT = 0.6;
    static constexpr double LABEL_WIDTH = 420, LABEL_TOP = 24, LABEL_SIZE = 26;
    static constexpr double BUTTON_BOTTOM = 24;
    static constexpr uint32_t LABEL_BACKGROUND = 0xFFCE54;
};

// A new page; its listeners hold the log, which must outlive the page.
std::shared_ptr<vornui::components::Page> makeGenerationsPage(std::ostream& log);

}  // namespace demo

#pragma once
// The gallery's page of text and button controls: labels in each of the
// nine alignments, a text input that takes at most ten characters, a
// multi-line text area, and a normal, a toggle and a disabled button, all
// at the theme's scale. What the user does is reported as lines:
//   controls change TEXT     the input's text after a user edit
//   controls click N         the normal button was clicked, N times so far
//   controls toggle on|off   the toggle button's selection changed

#include <memory>
#include <ostream>

#include "vornui/components/Page.hpp"

namespace demo {

// Where the controls are, in design units (1024 × 768) from the page's top
// left; stage points are these times the toolkit's scale. All of it fits in
// 740 × 640: the page beside the tabs is at least 804 units wide and 768
// high whatever the window's shape ("minLength" scale).
struct ControlsLayout {
    static constexpr double LABEL_LEFT = 40, LABEL_TOP = 30, LABEL_WIDTH = 200, LABEL_HEIGHT = 90, LABEL_GAP = 12;
    static constexpr double BUTTON_LEFT = 40, BUTTON_TOP = 350, BUTTON_GAP = 230;
    static constexpr double CAPTION_TOP = 450, INPUT_LEFT = 40, INPUT_TOP = 500, INPUT_WIDTH = 280;
    static constexpr double AREA_LEFT = 360, AREA_TOP = 450, AREA_WIDTH = 340, AREA_HEIGHT = 170;
    static constexpr double BUTTON_WIDTH = 200, BUTTON_HEIGHT = 60;
    static constexpr int MAX_NAME_CHARS = 10;
    static constexpr uint32_t BACKGROUND = 0xE3E4E8;
};

// A new page; its listeners hold the log, which must outlive the page.
std::shared_ptr<vornui::components::Page> makeControlsPage(std::ostream& log);

}  // namespace demo

#pragma once
// The gallery's page of lists and groups: a list of 10,000 entries in its
// scroll container (drag or flick it with the mouse or a finger, or turn
// the wheel), a radio group of three actions and a toggle group of three
// supplies. What the user chooses is reported as lines:
//   lists select N          the list's entry N (from 0) was chosen
//   lists radio N           the radio group's member N was chosen
//   lists toggle I,J,...    the selected members of the toggle group

#include <memory>
#include <ostream>

#include "vornui/components/Page.hpp"

namespace demo {

// Where the controls are, in design units (1024 × 768) from the page's top
// left; stage points are these times the toolkit's scale.
struct ListsLayout {
    static constexpr int ENTRIES = 10000;
    static constexpr double LIST_LEFT = 40, LIST_TOP = 40, LIST_WIDTH = 440, LIST_HEIGHT = 680;
    static constexpr double CELL_HEIGHT = 64;
    static constexpr double GROUP_LEFT = 540, STATUS_TOP = 40;
    static constexpr double RADIO_TOP = 130, TOGGLE_TOP = 400, BUTTON_GAP = 80;
    static constexpr double BUTTON_WIDTH = 200, BUTTON_HEIGHT = 60;
    static constexpr uint32_t BACKGROUND = 0xE3E4E8;
};

// A new page; its listeners hold the log, which must outlive the page.
std::shared_ptr<vornui::components::Page> makeListsPage(std::ostream& log);

}  // namespace demo

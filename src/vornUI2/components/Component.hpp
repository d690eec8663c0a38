#pragma once
// The second generation's base component: the first generation's, with the
// background colour and the resize notification of its generation. It still
// takes its default skin and defers its calls through the first root, and
// sends first-generation events ("vornui_move" included).

#include "vornUI2/components/Generation.hpp"

namespace vornUI2::components {

class Component : public ComponentGeneration<vornui::components::Component> {
    PLATFORM_REFLECTED(Component)
public:
    using ComponentGeneration::ComponentGeneration;
};

}  // namespace vornUI2::components

#pragma once
// The second generation's container: the first generation's layout with the
// listener timing, scale and parent-resize handling of its generation.

#include "vornUI2/components/Generation.hpp"

namespace vornUI2::components {

class Container : public ContainerGeneration<vornui::components::Container> {
    PLATFORM_REFLECTED(Container)
public:
    using ContainerGeneration::ContainerGeneration;
};

}  // namespace vornUI2::components

#pragma once
// The second generation's display resizer: the first generation's, on the
// second generation's container behaviour.

#include "vornUI2/components/Generation.hpp"
#include "vornui/components/DisplayResizer.hpp"

namespace vornUI2::components {

class DisplayResizer : public ContainerGeneration<vornui::components::DisplayResizer> {
    PLATFORM_REFLECTED(DisplayResizer)
public:
    using ContainerGeneration::ContainerGeneration;
};

}  // namespace vornUI2::components

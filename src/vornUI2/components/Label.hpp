#pragma once
// The second generation's label: the first generation's, on the second
// generation's container behaviour. It takes its text format and size from
// the first root already in preinitialize, and a new text field keeps its
// own initial size, so the box starts 100 × 100. Its class-wide style
// function is its own, and nothing in the toolkit sets it.

#include <string>
#include <string_view>

#include "vornUI2/components/Generation.hpp"
#include "vornui/components/Label.hpp"

namespace vornUI2::components {

class Label : public ContainerGeneration<vornui::components::Label> {
    PLATFORM_REFLECTED(Label)
public:
    using ContainerGeneration::ContainerGeneration;

    static void setDefaultStyleFactory(StyleFactory factory);
    static StyleFactory defaultStyleFactory();

    void preinitialize() override;

protected:
    std::string_view styleClassName() const override;
    bool newFieldHasLineHeight() const override { return false; }
};

}  // namespace vornUI2::components

#pragma once
// Small pieces the gallery's pages share: a coloured box that stretches
// with its container, and a caption label.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/display/Shape.hpp"
#include "vornui/components/Container.hpp"
#include "vornui/components/Label.hpp"

namespace demo {

// A flat 100 × 100 rectangle, for a container's background skin, which its
// resize stretches to the container.
std::shared_ptr<platform::Shape> flatSkin(uint32_t rgb, double alpha = 1);
// A container showing a flat background.
std::shared_ptr<vornui::components::Container> colouredBox(uint32_t rgb);
// A label of that text size in design units, in white or another colour,
// as wide as its container and centred in it unless placed otherwise; a
// line break in the text starts a second line.
std::shared_ptr<vornui::components::Label> caption(const std::string& text, double designSize = 20,
                                                  uint32_t rgb = 0xFFFFFF);

}  // namespace demo

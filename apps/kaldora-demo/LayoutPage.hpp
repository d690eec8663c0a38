#pragma once
// The gallery's page of containers laid out by anchors, centres, fractions
// and design units, each naming its rule, laid out again live whenever the
// window is resized. The centre box shows its current size.

#include <memory>
#include <ostream>

#include "vornui/components/Page.hpp"

namespace demo {

std::shared_ptr<vornui::components::Page> makeLayoutPage(std::ostream& log);

}  // namespace demo

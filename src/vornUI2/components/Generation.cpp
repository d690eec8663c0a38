/*
 * Defines the helpers behind the mixin templates outside their header, so that including the
 * templates does not pull in VornUI2 or the drawing code.
 */
#include "vornUI2/components/Generation.hpp"

#include "ketrane/display/Draw.hpp"
#include "vornUI2/VornUI2.hpp"

namespace vornUI2::components::generation {

std::shared_ptr<platform::Shape> colorSkin(uint32_t color) {
    auto shape = platform::make<platform::Shape>();
    ketrane::display::Draw::rect(*shape->graphics(), 0, 0, 100, 100, color);
    return shape;
}

std::shared_ptr<platform::EventDispatcher> scaleDispatcher() { return VornUI2::dispatcher(); }
double layoutScale() { return VornUI2::scale(); }

}  // namespace vornUI2::components::generation

/*
 * Describes Shape to the reflection system, with a getter for its graphics and a default
 * constructor; a namespace-level reference calls staticClass() during static initialisation, so
 * registration needs no explicit call.
 */
#include "platform/display/Shape.hpp"

namespace platform {

const ClassRecord& Shape::staticClass() {
    static const ClassRecord& r = ClassBuilder<Shape>("platform::Shape")
                                      .base<DisplayObject>()
                                      .property("graphics", &Shape::graphics)
                                      .defaultConstructor()
                                      .build();
    return r;
}

namespace {
[[maybe_unused]] const ClassRecord& shapeRegistered = Shape::staticClass();
}  // namespace

}  // namespace platform

#pragma once
// A display object that only draws: a vector drawing surface, no children
// and no input.

#include "platform/display/Drawn.hpp"

namespace platform {

class Shape : public Drawn<DisplayObject> {
    PLATFORM_REFLECTED(Shape)
public:
    Shape() = default;
};

}  // namespace platform

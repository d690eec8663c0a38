#pragma once
// A display object that only draws: a vector drawing surface, no children
// and no input.

#include <memory>

#include "platform/display/DisplayObject.hpp"
#include "platform/display/Graphics.hpp"

namespace platform {

class Shape : public DisplayObject {
    PLATFORM_REFLECTED(Shape)
public:
    Shape();

    const std::shared_ptr<Graphics>& graphics() const { return graphics_; }

    void drawContent(DrawContext& ctx) const override;
    Box contentBounds(bool withStrokes) const override;
    bool hitTestContent(double localX, double localY) const override;
    const Graphics* graphicsSurface() const override { return graphics_.get(); }
    uint64_t contentStamp() const override;

private:
    std::shared_ptr<Graphics> graphics_;
};

}  // namespace platform

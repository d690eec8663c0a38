#pragma once
// A container with a vector drawing surface that takes input. Its own
// drawing lies below its children.

#include <memory>

#include "platform/display/DisplayObject.hpp"
#include "platform/display/Graphics.hpp"

namespace platform {

class Sprite : public DisplayObjectContainer {
    PLATFORM_REFLECTED(Sprite)
public:
    Sprite();

    const std::shared_ptr<Graphics>& graphics() const { return graphics_; }

    // Whether the sprite acts as a button: with useHandCursor, the pointer
    // over it shows a hand.
    bool buttonMode() const { return buttonMode_; }
    void setButtonMode(bool v) { buttonMode_ = v; }
    bool useHandCursor() const { return useHandCursor_; }
    void setUseHandCursor(bool v) { useHandCursor_ = v; }
    // The cursor the pointer should show over the sprite.
    bool showsHandCursor() const { return buttonMode_ && useHandCursor_; }

    void drawContent(DrawContext& ctx) const override;
    Box contentBounds(bool withStrokes) const override;
    bool hitTestContent(double localX, double localY) const override;
    const Graphics* graphicsSurface() const override { return graphics_.get(); }
    uint64_t contentStamp() const override;

private:
    std::shared_ptr<Graphics> graphics_;
    bool buttonMode_ = false;
    bool useHandCursor_ = true;
};

}  // namespace platform

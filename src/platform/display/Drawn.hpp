#pragma once
// What Shape and Sprite share: a vector drawing surface as the node's own
// content, drawn, measured and hit-tested through it.

#include <cstdint>
#include <memory>

#include "platform/display/DisplayObject.hpp"
#include "platform/display/Graphics.hpp"

namespace platform {

template <typename Node>
class Drawn : public Node {
public:
    const std::shared_ptr<Graphics>& graphics() const { return graphics_; }

    void drawContent(DrawContext& ctx) const override { graphics_->paint(ctx.cr, ctx.alpha); }
    Box contentBounds(bool withStrokes) const override { return graphics_->bounds(withStrokes); }
    bool hitTestContent(double localX, double localY) const override { return graphics_->hitTest(localX, localY); }
    const Graphics* graphicsSurface() const override { return graphics_.get(); }
    uint64_t contentStamp() const override { return Node::contentStamp() * 31 + graphics_->version(); }

protected:
    Drawn() : graphics_(make<Graphics>()) {}

private:
    std::shared_ptr<Graphics> graphics_;
};

}  // namespace platform

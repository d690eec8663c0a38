#pragma once
// What Shape and Sprite share: a vector drawing surface as the node's own
// content, drawn, measured and hit-tested through it. The node owns the
// surface and hears of its every change.

#include <memory>

#include "platform/display/DisplayObject.hpp"
#include "platform/display/DisplayObjectContainer.hpp"
#include "platform/display/Graphics.hpp"

namespace platform {

template <typename Node>
class Drawn : public Node, private Graphics::Owner {
public:
    // Made when first asked for: many sprites never draw.
    const std::shared_ptr<Graphics>& graphics() const {
        if (!graphics_) {
            graphics_ = make<Graphics>();
            graphics_->setOwner(const_cast<Drawn*>(this));
        }
        return graphics_;
    }

    void drawContent(DrawContext& ctx) const override {
        if (graphics_) graphics_->paint(ctx.cr, ctx.alpha);
    }
    Box contentBounds(bool withStrokes) const override { return graphics_ ? graphics_->bounds(withStrokes) : Box{}; }
    bool hitTestContent(double localX, double localY) const override {
        return graphics_ && graphics_->hitTest(localX, localY);
    }
    const Graphics* graphicsSurface() const override { return graphics_.get(); }

protected:
    Drawn() = default;
    // The surface may outlive the node (a caller kept it).
    ~Drawn() override {
        if (graphics_) graphics_->setOwner(nullptr);
    }
    Drawn(const Drawn&) = delete;
    Drawn& operator=(const Drawn&) = delete;

private:
    void graphicsChanged() override { this->contentChanged(); }

    mutable std::shared_ptr<Graphics> graphics_;
};

}  // namespace platform

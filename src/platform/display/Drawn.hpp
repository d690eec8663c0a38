#pragma once
// What Shape and Sprite share: a vector drawing surface as the node's own
// content, drawn, measured and hit-tested through it. The node owns the
// surface and hears of its every change. A node may instead show a drawing
// that many nodes share (skins): it takes a copy of its own when first
// asked for its surface, so drawing into one never shows in the others.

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
            graphics_ = shared_ ? shared_->copy() : make<Graphics>();
            shared_.reset();
            graphics_->setOwner(const_cast<Drawn*>(this));
        }
        return graphics_;
    }
    // Shows the drawing in place of the node's own, which it drops; the
    // drawing must not change while shared.
    void shareDrawing(std::shared_ptr<const Graphics> drawing) {
        if (graphics_) graphics_->setOwner(nullptr);
        graphics_.reset();
        shared_ = std::move(drawing);
        this->contentChanged();
    }

    void drawContent(DrawContext& ctx) const override {
        if (const Graphics* g = surface()) g->paint(ctx.cr, ctx.alpha);
    }
    Box contentBounds(bool withStrokes) const override {
        const Graphics* g = surface();
        return g ? g->bounds(withStrokes) : Box{};
    }
    bool hitTestContent(double localX, double localY) const override {
        const Graphics* g = surface();
        return g && g->hitTest(localX, localY);
    }
    const Graphics* graphicsSurface() const override { return surface(); }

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
    const Graphics* surface() const { return graphics_ ? graphics_.get() : shared_.get(); }

    mutable std::shared_ptr<Graphics> graphics_;
    mutable std::shared_ptr<const Graphics> shared_;
};

}  // namespace platform

#include "platform/input/InputHitTest.hpp"

#include "platform/display/DisplayObject.hpp"
#include "platform/display/Stage.hpp"

namespace platform {

namespace {

// The point in the node's own coordinates from its parent's; false when the
// node is scaled to nothing or clips the point away.
bool toLocal(const DisplayObject& node, double px, double py, double& lx, double& ly) {
    cairo_matrix_t m = node.localMatrix();
    if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) return false;
    lx = px, ly = py;
    cairo_matrix_transform_point(&m, &lx, &ly);
    const auto& clip = node.scrollRectRef();
    return !clip || clip->contains(lx, ly);
}

// Whether the node or a visible descendant paints at the point (own coordinates).
bool coversLocal(const DisplayObject& node, double lx, double ly);

bool covers(const DisplayObject& node, double px, double py) {
    double lx, ly;
    if (!node.visible() || !toLocal(node, px, py, lx, ly)) return false;
    return coversLocal(node, lx, ly);
}

bool coversLocal(const DisplayObject& node, double lx, double ly) {
    if (node.hitTestContent(lx, ly)) return true;
    // Hidden children take no input: only the shown ones are looked at.
    if (const auto* kids = node.shownChildNodes())
        for (const DisplayObject* child : *kids)
            if (covers(*child, lx, ly)) return true;
    return false;
}

InteractiveObject* targetLocal(const DisplayObject& node, double lx, double ly);

// The interactive node that takes the point (parent coordinates), or null.
InteractiveObject* target(const DisplayObject& node, double px, double py) {
    double lx, ly;
    if (!node.visible() || !toLocal(node, px, py, lx, ly)) return nullptr;
    return targetLocal(node, lx, ly);
}

InteractiveObject* targetLocal(const DisplayObject& node, double lx, double ly) {
    auto* self = const_cast<InteractiveObject*>(dynamic_cast<const InteractiveObject*>(&node));
    if (!self) return nullptr;  // not interactive: its container decides
    const bool catches = self->mouseEnabled();
    const auto* container = dynamic_cast<const DisplayObjectContainer*>(&node);
    if (container && !container->mouseChildren()) return catches && coversLocal(node, lx, ly) ? self : nullptr;
    if (const auto* kids = node.shownChildNodes()) {
        for (auto it = kids->rbegin(); it != kids->rend(); ++it) {
            const DisplayObject& child = **it;
            if (dynamic_cast<const InteractiveObject*>(&child)) {
                if (InteractiveObject* t = target(child, lx, ly)) return t;
            } else if (catches && covers(child, lx, ly)) {
                return self;
            }
        }
    }
    return catches && node.hitTestContent(lx, ly) ? self : nullptr;
}

}  // namespace

std::shared_ptr<InteractiveObject> pointerTargetAt(Stage& stage, double stageX, double stageY) {
    // The stage's own coordinates are stage coordinates: no transform of its own.
    const auto& shown = *stage.shownChildNodes();
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        const DisplayObject& child = **it;
        InteractiveObject* t = nullptr;
        if (dynamic_cast<const InteractiveObject*>(&child)) t = target(child, stageX, stageY);
        else if (covers(child, stageX, stageY)) break;  // a shape on the stage: the stage takes it
        if (t) return t->self<InteractiveObject>();
    }
    return stage.self<InteractiveObject>();
}

}  // namespace platform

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

Shape::Shape() : graphics_(make<Graphics>()) {}

void Shape::drawContent(DrawContext& ctx) const { graphics_->paint(ctx.cr, ctx.alpha); }

Box Shape::contentBounds(bool withStrokes) const { return graphics_->bounds(withStrokes); }

bool Shape::hitTestContent(double localX, double localY) const { return graphics_->hitTest(localX, localY); }

uint64_t Shape::contentStamp() const { return DisplayObject::contentStamp() * 31 + graphics_->version(); }

namespace {
[[maybe_unused]] const ClassRecord& shapeRegistered = Shape::staticClass();
}  // namespace

}  // namespace platform

#include "platform/display/Sprite.hpp"

namespace platform {

const ClassRecord& Sprite::staticClass() {
    static const ClassRecord& r = ClassBuilder<Sprite>("platform::Sprite")
                                      .base<DisplayObjectContainer>()
                                      .property("graphics", &Sprite::graphics)
                                      .property("buttonMode", &Sprite::buttonMode, &Sprite::setButtonMode)
                                      .property("useHandCursor", &Sprite::useHandCursor, &Sprite::setUseHandCursor)
                                      .defaultConstructor()
                                      .build();
    return r;
}

Sprite::Sprite() : graphics_(make<Graphics>()) {}

void Sprite::drawContent(DrawContext& ctx) const { graphics_->paint(ctx.cr, ctx.alpha); }

Box Sprite::contentBounds(bool withStrokes) const { return graphics_->bounds(withStrokes); }

bool Sprite::hitTestContent(double localX, double localY) const { return graphics_->hitTest(localX, localY); }

uint64_t Sprite::contentStamp() const { return DisplayObject::contentStamp() * 31 + graphics_->version(); }

namespace {
[[maybe_unused]] const ClassRecord& spriteRegistered = Sprite::staticClass();
}  // namespace

}  // namespace platform

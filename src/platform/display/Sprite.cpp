/*
 * Describes Sprite to the reflection system as a container with graphics and two settable button
 * flags. The record is built once, on the first staticClass() call, which the reference at the end
 * makes during static initialisation.
 */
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

namespace {
[[maybe_unused]] const ClassRecord& spriteRegistered = Sprite::staticClass();
}  // namespace

}  // namespace platform

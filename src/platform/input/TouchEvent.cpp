/*
 * Registers the touch event class with the reflection system and implements its construction,
 * copying and text form. The constructor takes neither the stage point nor the related object;
 * these are set afterwards, so clone() carries them over separately. The class record is built on
 * the first call of staticClass() and shared by later calls.
 */
#include "platform/input/TouchEvent.hpp"

#include "platform/display/DisplayObject.hpp"

namespace platform {

const ClassRecord& TouchEvent::staticClass() {
    using T = TouchEvent;
    // The stage point, contact size and pressure are given a getter but no setter here, so they
    // are read-only as properties.
    static const ClassRecord& r =
        ClassBuilder<T>("platform::TouchEvent")
            .base<Event>()
            .property("touchPointID", &T::touchPointID, &T::setTouchPointID)
            .property("isPrimaryTouchPoint", &T::isPrimaryTouchPoint, &T::setIsPrimaryTouchPoint)
            .property("localX", &T::localX, &T::setLocalX)
            .property("localY", &T::localY, &T::setLocalY)
            .property("stageX", &T::stageX)
            .property("stageY", &T::stageY)
            .property("sizeX", &T::sizeX)
            .property("sizeY", &T::sizeY)
            .property("pressure", &T::pressure)
            .property("relatedObject", &T::relatedObject, &T::setRelatedObject)
            .constructor([](const Args& a) {
                // These fallbacks repeat the defaults of the C++ constructor, in the same argument
                // order; change both together.
                return make<T>(a.get<std::string>(0, ""), a.get(1, true), a.get(2, false), a.get(3, int32_t{0}),
                               a.get(4, false), a.get(5, double(NAN)), a.get(6, double(NAN)), a.get(7, double(NAN)),
                               a.get(8, double(NAN)), a.get(9, double(NAN)));
            })
            .build();
    return r;
}

TouchEvent::TouchEvent(std::string type, bool bubbles, bool cancelable, int32_t touchPointID,
                       bool isPrimaryTouchPoint, double localX, double localY, double sizeX, double sizeY,
                       double pressure)
    : Event(std::move(type), bubbles, cancelable),
      id_(touchPointID),
      primary_(isPrimaryTouchPoint),
      localX_(localX),
      localY_(localY),
      sizeX_(sizeX),
      sizeY_(sizeY),
      pressure_(pressure) {}

std::shared_ptr<Event> TouchEvent::clone() const {
    auto e = make<TouchEvent>(type(), bubbles(), cancelable(), id_, primary_, localX_, localY_, sizeX_, sizeY_,
                              pressure_);
    // Without these copies the clone's stage point would stay NAN.
    e->stageX_ = stageX_, e->stageY_ = stageY_;
    // Copies a weak reference, so a clone doesn't keep the related object alive.
    e->related_ = related_;
    return e;
}

std::string TouchEvent::toString() const {
    return "[TouchEvent type=\"" + type() + "\" touchPointID=" + std::to_string(id_) +
           " isPrimaryTouchPoint=" + (primary_ ? "true" : "false") + " stageX=" + numberToText(stageX_) +
           " stageY=" + numberToText(stageY_) + "]";
}

namespace {
// Initialising this reference runs the registration without an explicit call.
[[maybe_unused]] const ClassRecord& touchEventRegistered = TouchEvent::staticClass();
}  // namespace

}  // namespace platform

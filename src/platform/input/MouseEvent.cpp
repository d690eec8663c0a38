/*
 * Implements the pointer event: its reflected class record, construction, copying and text form.
 * The constructor does not take everything an event holds, so the stage point and the command
 * modifier are set afterwards, and copying has to carry them over separately.
 */
#include "platform/input/MouseEvent.hpp"

#include "platform/display/DisplayObject.hpp"

namespace platform {

const ClassRecord& MouseEvent::staticClass() {
    using T = MouseEvent;
    // Built on the first call and shared by later ones. stageX and stageY have getters alone, so
    // reflection can read them while setStagePoint is the way to change them.
    static const ClassRecord& r =
        KeyModifiers::reflect(ClassBuilder<T>("platform::MouseEvent").base<Event>())
            .property("localX", &T::localX, &T::setLocalX)
            .property("localY", &T::localY, &T::setLocalY)
            .property("stageX", &T::stageX)
            .property("stageY", &T::stageY)
            .property("relatedObject", &T::relatedObject, &T::setRelatedObject)
            .property("buttonDown", &T::buttonDown, &T::setButtonDown)
            .property("delta", &T::delta, &T::setDelta)
            .constructor([](const Args& a) {
                return make<T>(a.get<std::string>(0, ""), a.get(1, true), a.get(2, false), a.get(3, double(NAN)),
                               a.get(4, double(NAN)), a.get<std::shared_ptr<InteractiveObject>>(5, nullptr),
                               a.get(6, false), a.get(7, false), a.get(8, false), a.get(9, false));
            })
            .build();
    return r;
}

// The command modifier starts false and the stage point starts as NAN. The related object is held
// weakly, so the event does not keep it alive.
MouseEvent::MouseEvent(std::string type, bool bubbles, bool cancelable, double localX, double localY,
                       const std::shared_ptr<InteractiveObject>& relatedObject, bool ctrlKey, bool altKey,
                       bool shiftKey, bool buttonDown, int32_t delta)
    : Event(std::move(type), bubbles, cancelable),
      KeyModifiers{.shift = shiftKey, .control = ctrlKey, .alt = altKey, .command = false},
      localX_(localX),
      localY_(localY),
      related_(relatedObject),
      buttonDown_(buttonDown),
      delta_(delta) {}

std::shared_ptr<Event> MouseEvent::clone() const {
    // relatedObject() locks the weak pointer, so a copy made after that object has gone has none.
    auto e = make<MouseEvent>(type(), bubbles(), cancelable(), localX_, localY_, relatedObject(), ctrlKey(), altKey(), shiftKey(),
                              buttonDown_, delta_);
    // The constructor has no parameter for these values; without the next two lines a copy would
    // lose them.
    e->setCommandKey(commandKey());
    e->stageX_ = stageX_, e->stageY_ = stageY_;
    return e;
}

std::string MouseEvent::toString() const {
    return "[MouseEvent type=\"" + type() + "\" localX=" + numberToText(localX_) + " localY=" +
           numberToText(localY_) + " stageX=" + numberToText(stageX_) + " stageY=" + numberToText(stageY_) +
           " buttonDown=" + (buttonDown_ ? "true" : "false") + " delta=" + std::to_string(delta_) + "]";
}

namespace {
// Initialising this reference calls staticClass, so the record is built even if nothing else asks
// for it.
[[maybe_unused]] const ClassRecord& mouseEventRegistered = MouseEvent::staticClass();
}  // namespace

}  // namespace platform

/*
 * Carries a focus change with the other object involved and the key data, and makes the class
 * known to the reflection system. The other object is held weakly, so an event that is kept around
 * doesn't keep it alive, and relatedObject() gives null once it is gone.
 */
#include "platform/input/FocusEvent.hpp"

#include "platform/display/DisplayObject.hpp"

namespace platform {

const ClassRecord& FocusEvent::staticClass() {
    using T = FocusEvent;
    static const ClassRecord& r =
        ClassBuilder<T>("platform::FocusEvent")
            .base<Event>()
            .property("relatedObject", &T::relatedObject, &T::setRelatedObject)
            .property("shiftKey", &T::shiftKey)
            .property("keyCode", &T::keyCode)
            .constructor([](const Args& a) {
                // Arguments are read by position, and the fallbacks match the defaults of the C++
                // constructor; both have to be changed together.
                return make<T>(a.get<std::string>(0, ""), a.get(1, true), a.get(2, false),
                               a.get<std::shared_ptr<InteractiveObject>>(3, nullptr), a.get(4, false),
                               a.get(5, uint32_t{0}));
            })
            .build();
    return r;
}

FocusEvent::FocusEvent(std::string type, bool bubbles, bool cancelable,
                       const std::shared_ptr<InteractiveObject>& relatedObject, bool shiftKey, uint32_t keyCode)
    : Event(std::move(type), bubbles, cancelable), related_(relatedObject), shift_(shiftKey), keyCode_(keyCode) {}

// The copy takes whatever relatedObject() yields now, so it has null if that object has already
// gone.
std::shared_ptr<Event> FocusEvent::clone() const {
    return make<FocusEvent>(type(), bubbles(), cancelable(), relatedObject(), shift_, keyCode_);
}

namespace {
[[maybe_unused]] const ClassRecord& focusEventRegistered = FocusEvent::staticClass();
}  // namespace

}  // namespace platform

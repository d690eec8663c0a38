/*
 * Implements the key event: its reflected class record, construction, copying and text form. The
 * record lists the properties and a constructor taking an argument list, with the modifier
 * properties added by KeyModifiers.
 */
#include "platform/input/KeyboardEvent.hpp"

namespace platform {

const ClassRecord& KeyboardEvent::staticClass() {
    using T = KeyboardEvent;
    // Built on the first call and shared by later ones. keyLocation is registered with a getter
    // alone, and absent constructor arguments take the same defaults as in C++.
    static const ClassRecord& r =
        KeyModifiers::reflect(ClassBuilder<T>("platform::KeyboardEvent").base<Event>())
            .property("charCode", &T::charCode, &T::setCharCode)
            .property("keyCode", &T::keyCode, &T::setKeyCode)
            .property("keyLocation", &T::keyLocation)
            .constructor([](const Args& a) {
                return make<T>(a.get<std::string>(0, ""), a.get(1, true), a.get(2, false), a.get(3, uint32_t{0}),
                               a.get(4, uint32_t{0}), a.get(5, uint32_t{0}), a.get(6, false), a.get(7, false),
                               a.get(8, false), a.get(9, false));
            })
            .build();
    return r;
}

KeyboardEvent::KeyboardEvent(std::string type, bool bubbles, bool cancelable, uint32_t charCodeValue,
                             uint32_t keyCodeValue, uint32_t keyLocationValue, bool ctrlKey, bool altKey,
                             bool shiftKey, bool commandKey)
    : Event(std::move(type), bubbles, cancelable),
      KeyModifiers{.shift = shiftKey, .control = ctrlKey, .alt = altKey, .command = commandKey},
      charCode_(charCodeValue),
      keyCode_(keyCodeValue),
      keyLocation_(keyLocationValue) {}

std::shared_ptr<Event> KeyboardEvent::clone() const {
    // All fields of this class travel through the constructor, so a new field has to be added here
    // or copies will lose it.
    return make<KeyboardEvent>(type(), bubbles(), cancelable(), charCode_, keyCode_, keyLocation_, ctrlKey(), altKey(),
                               shiftKey(), commandKey());
}

std::string KeyboardEvent::toString() const {
    return "[KeyboardEvent type=\"" + type() + "\" charCode=" + std::to_string(charCode_) +
           " keyCode=" + std::to_string(keyCode_) + "]";
}

namespace {
// Initialising this reference calls staticClass, so the record is built without waiting for a
// first use elsewhere.
[[maybe_unused]] const ClassRecord& keyboardEventRegistered = KeyboardEvent::staticClass();
}  // namespace

}  // namespace platform

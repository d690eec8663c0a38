/*
 * Makes the error event available through reflection, and copies and prints it. staticClass()
 * builds the class record on its first call and returns the same one afterwards; text and errorID
 * are registered with a getter alone, so reflection can read but not set them. The text and id
 * come in through the constructor, and clone() and toString() read them back from there.
 */
#include "platform/net/IOErrorEvent.hpp"

namespace platform {

const ClassRecord& IOErrorEvent::staticClass() {
    static const ClassRecord& r = ClassBuilder<IOErrorEvent>("platform::IOErrorEvent")
                                      .base<Event>()
                                      .property("text", &IOErrorEvent::text)
                                      .property("errorID", &IOErrorEvent::errorID)
                                      .constructor([](const Args& a) {
                                          // Arguments go by position, with the same defaults as
                                          // the C++ constructor.
                                          return make<IOErrorEvent>(a.get<std::string>(0, ""), a.get(1, false),
                                                                    a.get(2, false), a.get<std::string>(3, ""),
                                                                    a.get<int32_t>(4, 0));
                                      })
                                      .build();
    return r;
}

IOErrorEvent::IOErrorEvent(std::string type, bool bubbles, bool cancelable, std::string text, int32_t id)
    : Event(std::move(type), bubbles, cancelable), text_(std::move(text)), id_(id) {}

// Only the five constructor values are passed on, so the copy does not take over the phase.
std::shared_ptr<Event> IOErrorEvent::clone() const {
    return make<IOErrorEvent>(type(), bubbles(), cancelable(), text_, id_);
}

std::string IOErrorEvent::toString() const {
    return "[" + std::string(classRecord().shortName()) + " type=\"" + type() + "\" bubbles=" + (bubbles() ? "true" : "false") +
           " cancelable=" + (cancelable() ? "true" : "false") +
           " eventPhase=" + std::to_string(static_cast<int>(eventPhase())) + " text=\"" + text_ +
           "\" errorID=" + std::to_string(id_) + "]";
}

}  // namespace platform

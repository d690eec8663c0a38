/*
 * Describes the status event to the reflection system and implements its construction and copying,
 * with the status code added to what Event holds.
 */
#include "platform/net/HTTPStatusEvent.hpp"

namespace platform {

const ClassRecord& HTTPStatusEvent::staticClass() {
    static const ClassRecord& r = ClassBuilder<HTTPStatusEvent>("platform::HTTPStatusEvent")
                                      .base<Event>()
                                      .property("status", &HTTPStatusEvent::status)
                                      .constructor([](const Args& a) {
                                          // Arguments left out get the C++ constructor's defaults:
                                          // an empty type, false, false and 0.
                                          return make<HTTPStatusEvent>(a.get<std::string>(0, ""), a.get(1, false),
                                                                       a.get(2, false), a.get<int32_t>(3, 0));
                                      })
                                      .build();
    return r;
}

HTTPStatusEvent::HTTPStatusEvent(std::string type, bool bubbles, bool cancelable, int32_t status)
    : Event(std::move(type), bubbles, cancelable), status_(status) {}

std::shared_ptr<Event> HTTPStatusEvent::clone() const {
    // Builds a new event of this class from its four constructor values, so the status survives
    // the copy.
    return make<HTTPStatusEvent>(type(), bubbles(), cancelable(), status_);
}

}  // namespace platform

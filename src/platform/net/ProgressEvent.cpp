/*
 * Registers the progress event for reflection, constructs it and copies it. The class record is
 * built once, on the first staticClass() call, and both byte counts are readable but not settable
 * through it.
 */
#include "platform/net/ProgressEvent.hpp"

namespace platform {

const ClassRecord& ProgressEvent::staticClass() {
    static const ClassRecord& r = ClassBuilder<ProgressEvent>("platform::ProgressEvent")
                                      .base<Event>()
                                      .property("bytesLoaded", &ProgressEvent::bytesLoaded)
                                      .property("bytesTotal", &ProgressEvent::bytesTotal)
                                      .constructor([](const Args& a) {
                                          // The defaults are 0.0 rather than 0, so that the counts
                                          // are read as doubles, which also hold fractions.
                                          return make<ProgressEvent>(a.get<std::string>(0, ""), a.get(1, false),
                                                                     a.get(2, false), a.get(3, 0.0), a.get(4, 0.0));
                                      })
                                      .build();
    return r;
}

ProgressEvent::ProgressEvent(std::string type, bool bubbles, bool cancelable, double bytesLoaded, double bytesTotal)
    : Event(std::move(type), bubbles, cancelable), loaded_(bytesLoaded), total_(bytesTotal) {}

// Passes on the constructor's values only.
std::shared_ptr<Event> ProgressEvent::clone() const {
    return make<ProgressEvent>(type(), bubbles(), cancelable(), loaded_, total_);
}

}  // namespace platform

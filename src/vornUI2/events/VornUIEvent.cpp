/*
 * Builds the second generation's event record and copies its events. Both the record's constructor
 * and clone() go through the C++ constructor, which hands its four values to ObjectEvent, so this
 * class adds no state.
 */
#include "vornUI2/events/VornUIEvent.hpp"

namespace vornUI2::events {

using platform::Args;
using platform::make;

const platform::ClassRecord& VornUIEvent::staticClass() {
    static const platform::ClassRecord& r =
        platform::ClassBuilder<VornUIEvent>("vornUI2.events::VornUIEvent")
            .base<ketrane::events::ObjectEvent>()
            .constructor([](const Args& a) {
                // A missing type becomes the empty string and missing flags become false; the
                // payload has no default.
                return make<VornUIEvent>(a.get<std::string>(0, ""), a.at(1), a.get(2, false), a.get(3, false));
            })
            .build();
    return r;
}

VornUIEvent::VornUIEvent(std::string type, platform::Value payload, bool bubbles, bool cancelable)
    : ObjectEvent(std::move(type), std::move(payload), bubbles, cancelable) {}

std::shared_ptr<platform::Event> VornUIEvent::clone() const {
    return make<VornUIEvent>(type(), data, bubbles(), cancelable());
}

}  // namespace vornUI2::events

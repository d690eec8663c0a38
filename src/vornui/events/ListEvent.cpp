/*
 * Defines the list variant of the toolkit event: its reflection record, its constructor and its
 * copy, each of which passes the type, the payload and the two flags on to the base unchanged.
 */
#include "vornui/events/ListEvent.hpp"

namespace vornui::events {

using platform::Args;
using platform::make;

const platform::ClassRecord& ListEvent::staticClass() {
    static const platform::ClassRecord& r =
        platform::ClassBuilder<ListEvent>("vornui.events::ListEvent")
            .base<VornUIEvent>()
            .constructor([](const Args& a) {
                return make<ListEvent>(a.get<std::string>(0, ""), a.get<platform::Value>(1, nullptr),
                                       a.get(2, false), a.get(3, false));
            })
            .build();
    return r;
}

ListEvent::ListEvent(std::string type, platform::Value payload, bool bubbles, bool cancelable)
    : VornUIEvent(std::move(type), std::move(payload), bubbles, cancelable) {}

std::shared_ptr<platform::Event> ListEvent::clone() const {
    // Builds a ListEvent rather than the base class, so that a copy keeps its own class.
    return make<ListEvent>(type(), data, bubbles(), cancelable());
}

}  // namespace vornui::events

/*
 * Builds the event's reflection record once, on first use, naming ObjectEvent as its base and
 * passing over the shared template, whose fromArguments still serves as the reflected constructor.
 */
#include "vornui/events/VornUIEvent.hpp"

namespace vornui::events {

const platform::ClassRecord& VornUIEvent::staticClass() {
    static const platform::ClassRecord& r = platform::ClassBuilder<VornUIEvent>("vornui.events::VornUIEvent")
                                                .base<ketrane::events::ObjectEvent>()
                                                .constructor(&VornUIEvent::fromArguments)
                                                .build();
    return r;
}

}  // namespace vornui::events

/*
 * Builds the event class's reflection record once, on the first call, and returns the same one
 * afterwards; reflected construction goes through fromArguments, not a constructor directly.
 */
#include "vornUI2/events/VornUIEvent.hpp"

namespace vornUI2::events {

const platform::ClassRecord& VornUIEvent::staticClass() {
    static const platform::ClassRecord& r = platform::ClassBuilder<VornUIEvent>("vornUI2.events::VornUIEvent")
                                                .base<ketrane::events::ObjectEvent>()
                                                .constructor(&VornUIEvent::fromArguments)
                                                .build();
    return r;
}

}  // namespace vornUI2::events

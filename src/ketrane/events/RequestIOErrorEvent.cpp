/*
 * Adds a request's URL to the platform's I/O error event: the class record registers the type for
 * reflection, and the constructor hands all but the URL to the base class.
 */
#include "ketrane/events/RequestIOErrorEvent.hpp"

namespace ketrane::events {

using platform::Args;
using platform::make;

const platform::ClassRecord& RequestIOErrorEvent::staticClass() {
    static const platform::ClassRecord& r =
        platform::ClassBuilder<RequestIOErrorEvent>("ketrane.events::RequestIOErrorEvent")
            .base<platform::IOErrorEvent>()
            .field("url", &RequestIOErrorEvent::url)
            .constructor([](const Args& a) {
                // Arguments are read by position and a left-out one gets the default written here,
                // so order and defaults must match the constructor's declaration.
                return make<RequestIOErrorEvent>(a.get<std::string>(0, ""), a.get<std::string>(1, ""),
                                                 a.get(2, false), a.get(3, false), a.get<std::string>(4, ""),
                                                 a.get<int32_t>(5, 0));
            })
            .build();
    return r;
}

RequestIOErrorEvent::RequestIOErrorEvent(std::string type, std::string url_, bool bubbles, bool cancelable,
                                         std::string text, int32_t id)
    : IOErrorEvent(std::move(type), bubbles, cancelable, std::move(text), id), url(std::move(url_)) {}

// Rebuilds the event from its parts; a field added to the class must be passed here too, or clones
// lose it.
std::shared_ptr<platform::Event> RequestIOErrorEvent::clone() const {
    return make<RequestIOErrorEvent>(type(), url, bubbles(), cancelable(), text(), errorID());
}

}  // namespace ketrane::events

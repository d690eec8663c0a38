/*
 * Extends ObjectEvent with a URL and registers it for reflection with ObjectEvent as the base, so
 * only url is declared as a field here.
 */
#include "ketrane/events/RequestEvent.hpp"

namespace ketrane::events {

using platform::Args;
using platform::make;

const platform::ClassRecord& RequestEvent::staticClass() {
    static const platform::ClassRecord& r =
        platform::ClassBuilder<RequestEvent>("ketrane.events::RequestEvent")
            .base<ObjectEvent>()
            .field("url", &RequestEvent::url)
            .constructor([](const Args& a) {
                // The URL comes second, ahead of the payload, so the positions after the type are
                // one higher than in ObjectEvent.
                return make<RequestEvent>(a.get<std::string>(0, ""), a.get<std::string>(1, ""),
                                          a.get<platform::Value>(2, nullptr), a.get(3, false), a.get(4, false));
            })
            .build();
    return r;
}

RequestEvent::RequestEvent(std::string type, std::string url_, platform::Value data_, bool bubbles, bool cancelable)
    : ObjectEvent(std::move(type), std::move(data_), bubbles, cancelable), url(std::move(url_)) {}

// Overridden so that a copy stays a RequestEvent and keeps its url; the inherited clone would make
// a plain ObjectEvent.
std::shared_ptr<platform::Event> RequestEvent::clone() const {
    return make<RequestEvent>(type(), url, data, bubbles(), cancelable());
}

}  // namespace ketrane::events

/*
 * Implements an event that carries one Value as its payload and registers it with the platform's
 * reflection, so that it can also be built from an argument list. clone repeats the type, payload
 * and both flags, and toString prints them with the current phase.
 */
#include "ketrane/events/ObjectEvent.hpp"

namespace ketrane::events {

using platform::Args;
using platform::make;

namespace {
// Quotes set text apart from other kinds in the output: the text 5 prints as "5", while a value
// that is not text stands bare.
std::string quotedIfText(const platform::Value& v) { return v.isText() ? "\"" + v.asText() + "\"" : v.toString(); }
}  // namespace

const platform::ClassRecord& ObjectEvent::staticClass() {
    static const platform::ClassRecord& r =
        platform::ClassBuilder<ObjectEvent>("ketrane.events::ObjectEvent")
            .base<platform::Event>()
            .field("data", &ObjectEvent::data)
            .constructor([](const Args& a) {
                // Arguments are taken by position: type, data, bubbles, cancelable. The fallbacks
                // repeat the defaults of the C++ constructor, so the two must change together.
                return make<ObjectEvent>(a.get<std::string>(0, ""), a.get<platform::Value>(1, nullptr),
                                         a.get(2, false), a.get(3, false));
            })
            .build();
    return r;
}

ObjectEvent::ObjectEvent(std::string type, platform::Value data_, bool bubbles, bool cancelable)
    : Event(std::move(type), bubbles, cancelable), data(std::move(data_)) {}

std::shared_ptr<platform::Event> ObjectEvent::clone() const {
    return make<ObjectEvent>(type(), data, bubbles(), cancelable());
}

std::string ObjectEvent::toString() const {
    return "[ObjectEvent type=\"" + type() + "\" data=" + quotedIfText(data) +
           " bubbles=" + (bubbles() ? "true" : "false") + " cancelable=" + (cancelable() ? "true" : "false") +
           " eventPhase=" + std::to_string(static_cast<int>(eventPhase())) + "]";
}

}  // namespace ketrane::events

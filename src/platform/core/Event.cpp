/*
 * Describes the event class to reflection and holds the event members that need the dispatcher's
 * full type or build a new event. EventDispatcher writes the phase, target and current target as
 * the event travels; the code here only reads them. A clone carries over type, bubbles and
 * cancelable alone, so it starts without a target or any stop.
 */
#include "platform/core/Event.hpp"

#include "platform/core/EventDispatcher.hpp"

namespace platform {

const ClassRecord& Event::staticClass() {
    // The builder chain runs once, on the first call.
    static const ClassRecord& r = ClassBuilder<Event>("platform::Event")
                                      .property("type", &Event::type)
                                      .property("bubbles", &Event::bubbles)
                                      .property("cancelable", &Event::cancelable)
                                      .property("eventPhase", &Event::eventPhase)
                                      .property("target", &Event::target)
                                      .property("currentTarget", &Event::currentTarget)
                                      .method("stopPropagation", &Event::stopPropagation)
                                      .method("stopImmediatePropagation", &Event::stopImmediatePropagation)
                                      .method("preventDefault", &Event::preventDefault)
                                      .method("isDefaultPrevented", &Event::isDefaultPrevented)
                                      .constructor([](const Args& a) {
                                          // These fallbacks repeat the C++ constructor's defaults;
                                          // change both together.
                                          return make<Event>(a.get<std::string>(0, ""), a.get<bool>(1, false),
                                                             a.get<bool>(2, false));
                                      })
                                      .build();
    return r;
}

Event::Event(std::string type, bool bubbles, bool cancelable)
    : type_(std::move(type)), bubbles_(bubbles), cancelable_(cancelable) {}

std::shared_ptr<EventDispatcher> Event::currentTarget() const {
    if (!currentTarget_) return nullptr;
    // Gives the caller shared ownership, so the result may outlive the dispatch although the field
    // is a raw pointer.
    return std::static_pointer_cast<EventDispatcher>(currentTarget_->shared_from_this());
}

// A subclass must override this, or sending its event a second time delivers a plain Event.
std::shared_ptr<Event> Event::clone() const { return make<Event>(type_, bubbles_, cancelable_); }

std::string Event::toString() const {
    // The phase prints as its number: at the target the text ends in "eventPhase=2]".
    return "[" + std::string(classRecord().shortName()) + " type=\"" + type_ + "\" bubbles=" +
           (bubbles_ ? "true" : "false") + " cancelable=" + (cancelable_ ? "true" : "false") +
           " eventPhase=" + std::to_string(static_cast<int>(phase_)) + "]";
}

}  // namespace platform

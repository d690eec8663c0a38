/*
 * Makes the text-carrying event known to the reflection system and gives it construction, copying
 * and a printed form.
 */
#include "platform/text/TextEvent.hpp"

namespace platform {

const ClassRecord& TextEvent::staticClass() {
    using T = TextEvent;
    static const ClassRecord& r = ClassBuilder<T>("platform::TextEvent")
                                      .base<Event>()
                                      .property("text", &T::text, &T::setText)
                                      .constructor([](const Args& a) {
                                          // The fallbacks repeat the defaults of the C++
                                          // constructor, so both ways of creating an event agree.
                                          return make<T>(a.get<std::string>(0, ""), a.get(1, false), a.get(2, false),
                                                         a.get<std::string>(3, ""));
                                      })
                                      .build();
    return r;
}

TextEvent::TextEvent(std::string type, bool bubbles, bool cancelable, std::string text)
    : Event(std::move(type), bubbles, cancelable), text_(std::move(text)) {}

// Takes the current text, so a change made with setText carries over to the copy.
std::shared_ptr<Event> TextEvent::clone() const { return make<TextEvent>(type(), bubbles(), cancelable(), text_); }

std::string TextEvent::toString() const { return "[TextEvent type=\"" + type() + "\" text=\"" + text_ + "\"]"; }

namespace {
// Initialising this reference runs staticClass at startup, before anything asks for the class.
[[maybe_unused]] const ClassRecord& textEventRegistered = TextEvent::staticClass();
}  // namespace

}  // namespace platform

#include "platform/core/EventDispatcher.hpp"

#include <algorithm>

#include "platform/core/ErrorBoundary.hpp"

namespace platform {

const ClassRecord& EventDispatcher::staticClass() {
    static const ClassRecord& r = ClassBuilder<EventDispatcher>("platform::EventDispatcher")
                                      .method("hasEventListener", &EventDispatcher::hasEventListener)
                                      .method("willTrigger", &EventDispatcher::willTrigger)
                                      .method("dispatchEvent", &EventDispatcher::dispatchEvent)
                                      .defaultConstructor()
                                      .build();
    return r;
}

void EventDispatcher::addEventListener(const std::string& type, Callback listener, bool useCapture,
                                       int32_t priority, bool /*useWeakReference*/) {
    if (listener.empty()) return;
    Listeners& all = listeners_[type];
    auto& list = useCapture ? all.capture : all.bubble;
    for (const auto& l : list)
        if (l.callback == listener) return;
    // After every listener of the same or a higher priority.
    auto at = std::find_if(list.begin(), list.end(), [&](const Listener& l) { return l.priority < priority; });
    list.insert(at, Listener{std::move(listener), priority});
}

void EventDispatcher::removeEventListener(const std::string& type, const Callback& listener, bool useCapture) {
    auto it = listeners_.find(type);
    if (it == listeners_.end()) return;
    auto& list = useCapture ? it->second.capture : it->second.bubble;
    std::erase_if(list, [&](const Listener& l) { return l.callback == listener; });
    if (it->second.capture.empty() && it->second.bubble.empty()) listeners_.erase(it);
}

const std::vector<EventDispatcher::Listener>* EventDispatcher::listenersFor(std::string_view type,
                                                                             bool capture) const {
    auto it = listeners_.find(std::string(type));
    if (it == listeners_.end()) return nullptr;
    return capture ? &it->second.capture : &it->second.bubble;
}

bool EventDispatcher::hasEventListener(std::string_view type) const {
    auto it = listeners_.find(std::string(type));
    if (it == listeners_.end()) return false;
    auto live = [](const Listener& l) { return l.callback.alive(); };
    return std::any_of(it->second.capture.begin(), it->second.capture.end(), live) ||
           std::any_of(it->second.bubble.begin(), it->second.bubble.end(), live);
}

bool EventDispatcher::willTrigger(std::string_view type) const {
    if (hasEventListener(type)) return true;
    for (auto p = propagationParent(); p; p = p->propagationParent())
        if (p->hasEventListener(type)) return true;
    return false;
}

void EventDispatcher::notify(const std::shared_ptr<Event>& event, EventPhase phase, bool capture) {
    const auto* list = listenersFor(event->type(), capture);
    if (!list || list->empty()) return;
    std::vector<Callback> snapshot;
    snapshot.reserve(list->size());
    for (const auto& l : *list) snapshot.push_back(l.callback);
    event->phase_ = phase;
    event->currentTarget_ = std::static_pointer_cast<EventDispatcher>(shared_from_this());
    const Value arg(event);
    for (const auto& callback : snapshot) {
        if (event->stoppedImmediately_) break;
        if (!callback.alive()) continue;
        guardedAs([&] { return "\"" + event->type() + "\" listener, " + callback.describe(); },
                  [&] { callback(arg); });
    }
}

bool EventDispatcher::dispatchEvent(std::shared_ptr<Event> event) {
    if (!event) return false;
    if (event->dispatched_) event = event->clone();
    // Held for the whole dispatch: a callback may drop any of these nodes.
    auto self = std::static_pointer_cast<EventDispatcher>(shared_from_this());
    std::vector<std::shared_ptr<EventDispatcher>> path;  // nearest parent first
    for (auto p = propagationParent(); p; p = p->propagationParent()) path.push_back(p);

    event->dispatched_ = true;
    event->target_ = self;
    for (auto it = path.rbegin(); it != path.rend() && !event->stopped_; ++it)
        (*it)->notify(event, EventPhase::Capturing, true);
    if (!event->stopped_) self->notify(event, EventPhase::AtTarget, false);
    if (event->bubbles_)
        for (auto it = path.begin(); it != path.end() && !event->stopped_; ++it)
            (*it)->notify(event, EventPhase::Bubbling, false);
    event->phase_ = EventPhase::None;
    event->currentTarget_.reset();
    return !event->defaultPrevented_;
}

}  // namespace platform

/*
 * Keeps each node's listeners grouped by event type and sends events down and back up a chain of
 * parents. Registration adds or drops per-type entries and reports a type's first and last
 * listener through listenedTypeChanged. Dispatch fixes the path of parents, then has notify run
 * one node's listeners for one phase at a time. The stop flags set on the event by callbacks
 * decide how far it travels, and its cancellation flag becomes the result.
 */
#include "platform/core/EventDispatcher.hpp"

#include <algorithm>
#include <utility>

#include <boost/container/small_vector.hpp>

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
    // Refused before the lookup, so an empty callback neither creates an entry for the type nor
    // triggers listenedTypeChanged.
    if (listener.empty()) return;
    auto it = find(type);
    const bool added = it == listeners_.end();
    if (added) {
        // Grown one at a time, not doubled: a node hears a few types for
        // its whole life, and a list holds thousands of nodes.
        if (listeners_.size() == listeners_.capacity()) {
            listeners_.reserve(listeners_.size() + 1);
            // reserve moved the storage and left the iterator from find dangling. The type is new,
            // so its place is the end.
            it = listeners_.end();
        }
        it = listeners_.insert(it, Listeners{type, {}, {}});
    }
    if (useCapture) {
        if (!it->capture) it->capture = std::make_unique<ListenerList>();
        // The count follows what add reports, not the number of calls: a duplicate that is not
        // added must not raise it, or notify would lose its early exit once the real listener is
        // removed.
        if (it->capture->add(std::move(listener), priority)) ++captureListeners_;
    } else {
        it->bubble.add(std::move(listener), priority);
    }
    // Comes last because an override may register or remove listeners itself, which can invalidate
    // the iterator.
    if (added) listenedTypeChanged(type, true);
}

void EventDispatcher::removeEventListener(const std::string& type, const Callback& listener, bool useCapture) {
    auto it = find(type);
    if (it == listeners_.end()) return;
    if (useCapture) {
        if (it->capture && it->capture->remove(listener)) --captureListeners_;
    } else {
        it->bubble.remove(listener);
    }
    // The entry goes only when both phases are empty, so its absence means that nobody is
    // registered and the next add reports the type as new.
    if (!it->captureEmpty() || !it->bubble.empty()) return;
    listeners_.erase(it);
    listenedTypeChanged(type, false);
}

std::vector<EventDispatcher::Listeners>::iterator EventDispatcher::find(std::string_view type) {
    return std::find_if(listeners_.begin(), listeners_.end(), [&](const Listeners& l) { return l.type == type; });
}

const EventDispatcher::Listeners* EventDispatcher::listenersOf(std::string_view type) const {
    for (const Listeners& l : listeners_)
        if (l.type == type) return &l;
    return nullptr;
}

std::vector<EventDispatcher::Registration> EventDispatcher::registrations() const {
    std::vector<Registration> all;
    for (const Listeners& l : listeners_) {
        for (bool capture : {true, false}) {
            if (capture && !l.capture) continue;
            const ListenerList::Snapshot entries = (capture ? *l.capture : l.bubble).snapshot();
            if (!entries) continue;
            for (const ListenerList::Entry& e : *entries)
                if (!e.callback.empty()) all.push_back({l.type, e.callback, capture, e.priority});
        }
    }
    return all;
}

// Dispatches under way keep the listener sets they took.
void EventDispatcher::removeAllListeners() {
    // The list is emptied and the count reset before the hooks run, so an override sees a
    // dispatcher without listeners and may add new ones without disturbing this loop.
    const std::vector<Listeners> gone = std::exchange(listeners_, {});
    captureListeners_ = 0;
    for (const Listeners& l : gone) listenedTypeChanged(l.type, false);
}

bool EventDispatcher::hasEventListener(std::string_view type) const {
    const Listeners* all = listenersOf(type);
    return all && ((all->capture && all->capture->anyAlive()) || all->bubble.anyAlive());
}

bool EventDispatcher::willTrigger(std::string_view type) const {
    if (hasEventListener(type)) return true;
    for (auto p = propagationParent(); p; p = p->propagationParent())
        if (p->hasEventListener(type)) return true;
    return false;
}

void EventDispatcher::notify(const std::shared_ptr<Event>& event, EventPhase phase, bool capture) {
    if (capture && captureListeners_ == 0) return;
    const Listeners* all = listenersOf(event->type());
    if (!all) return;
    // Shared, not copied: a change during the calls below copies the list.
    if (capture && !all->capture) return;
    // The loop works on the snapshot alone: a callback that registers a new type can move the
    // entries and leave `all` dangling.
    const ListenerList::Snapshot snapshot = (capture ? *all->capture : all->bubble).snapshot();
    if (!snapshot || snapshot->empty()) return;
    event->phase_ = phase;
    event->currentTarget_ = this;
    for (const auto& entry : *snapshot) {
        if (event->stoppedImmediately_) break;
        const Callback& callback = entry.callback;
        if (phase == EventPhase::Bubbling && callback.hearsAtTargetOnly()) continue;
        guardedAs([&] { return "\"" + event->type() + "\" listener, " + callback.describe(); },
                  [&] { callback.callWithEvent(event); });
    }
}

bool EventDispatcher::dispatchEvent(std::shared_ptr<Event> event) {
    if (!event) return false;
    // The flags of the first sending stay on the caller's object. A cancellation of the copy
    // reaches the caller through the return value.
    if (event->dispatched_) event = event->clone();
    // Held for the whole dispatch: a callback may drop any of these nodes.
    auto self = std::static_pointer_cast<EventDispatcher>(shared_from_this());
    boost::container::small_vector<std::shared_ptr<EventDispatcher>, 16> path;  // nearest parent first
    // With C inside B inside A, an event sent to C gives the path {B, A}: capture runs A then B,
    // the target phase C, and bubbling B then A. Moving a node meanwhile does not alter this.
    for (auto p = propagationParent(); p; p = p->propagationParent()) path.push_back(p);

    event->dispatched_ = true;
    event->target_ = self;
    for (auto it = path.rbegin(); it != path.rend() && !event->stopped_; ++it)
        (*it)->notify(event, EventPhase::Capturing, true);
    // The target runs its bubble list here, so a capture listener registered on the target itself
    // is not called.
    if (!event->stopped_) self->notify(event, EventPhase::AtTarget, false);
    if (event->bubbles_)
        for (auto it = path.begin(); it != path.end() && !event->stopped_; ++it)
            (*it)->notify(event, EventPhase::Bubbling, false);
    event->phase_ = EventPhase::None;
    // A raw pointer, cleared before the path lets go of its nodes; the event may outlive them.
    event->currentTarget_ = nullptr;
    return !event->defaultPrevented_;
}

}  // namespace platform

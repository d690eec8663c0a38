#pragma once
// Listener registration and dispatch, with capture, target and bubble
// phases along a path the dispatcher supplies (the display tree's parents).
//
// A dispatch first builds the propagation path; the listener set of a node
// is fixed when the event reaches it, so a listener added meanwhile waits for
// the next dispatch and one removed meanwhile still gets this one. Listeners
// whose object has died are skipped. Every node on the path is held alive
// until the dispatch ends, so a callback that drops one cannot crash it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Callback.hpp"
#include "platform/core/Event.hpp"
#include "platform/core/ListenerList.hpp"
#include "platform/core/Reflection.hpp"

namespace platform {

class EventDispatcher : public Reflected {
    PLATFORM_REFLECTED(EventDispatcher)
public:
    EventDispatcher() = default;

    // Higher priorities run first, then the order of registration. Adding a
    // listener already registered for the type and phase has no effect.
    // Virtual so that a component can record its registrations.
    // useWeakReference changes nothing and is kept for the callers that pass
    // it: a listener bound to an object always holds that object weakly (see
    // Callback), and what a lambda captures is the lambda's own business.
    virtual void addEventListener(const std::string& type, Callback listener, bool useCapture = false,
                                  int32_t priority = 0, bool useWeakReference = false);
    virtual void removeEventListener(const std::string& type, const Callback& listener, bool useCapture = false);
    // This dispatcher has a listener for the type (either phase).
    bool hasEventListener(std::string_view type) const;
    // This dispatcher or one on its propagation path has one.
    bool willTrigger(std::string_view type) const;
    // Sends the event; an event that was sent before is copied first. False
    // when a listener prevented the default action.
    bool dispatchEvent(std::shared_ptr<Event> event);

protected:
    struct Registration {
        std::string type;
        Callback listener;
        bool useCapture;
        int32_t priority;
    };
    // Every listener registered here: type by type, the capture phase's
    // first, each phase's in calling order.
    std::vector<Registration> registrations() const;
    // Unregisters all of them at once.
    void removeAllListeners();
    // The next dispatcher up the propagation path; none by default.
    virtual std::shared_ptr<EventDispatcher> propagationParent() const { return nullptr; }
    // The dispatcher gained its first listener of the type (either phase),
    // or lost its last one.
    virtual void listenedTypeChanged(const std::string& /*type*/, bool /*listened*/) {}

private:
    // A dispatcher listens for a handful of types: a short list, searched
    // in place, costs a dispatch less than hashing the type at every node.
    struct Listeners {
        std::string type;
        ListenerList bubble;
        // Made for the first capture listener: few types have one, and a
        // button hears a dozen types.
        std::unique_ptr<ListenerList> capture;
        bool captureEmpty() const { return !capture || capture->empty(); }
    };

    // Runs this node's listeners of one phase.
    void notify(const std::shared_ptr<Event>& event, EventPhase phase, bool capture);
    const Listeners* listenersOf(std::string_view type) const;
    std::vector<Listeners>::iterator find(std::string_view type);

    std::vector<Listeners> listeners_;
    // Registrations for the capture phase, of any type: most nodes have none,
    // and every dispatch below a node asks.
    uint32_t captureListeners_ = 0;
};

}  // namespace platform

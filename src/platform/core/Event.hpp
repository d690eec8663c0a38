#pragma once
// An event: type, bubbling, cancelability, phase, target and current target,
// propagation stops and the default action's cancellation.

#include <memory>
#include <string>

#include "platform/core/Reflection.hpp"

namespace platform {

class EventDispatcher;

enum class EventPhase : int32_t { None = 0, Capturing = 1, AtTarget = 2, Bubbling = 3 };

class Event : public Reflected {
    PLATFORM_REFLECTED(Event)
public:
    static constexpr const char* ADDED = "added";
    static constexpr const char* REMOVED = "removed";
    static constexpr const char* ADDED_TO_STAGE = "addedToStage";
    static constexpr const char* REMOVED_FROM_STAGE = "removedFromStage";
    static constexpr const char* CHANGE = "change";
    static constexpr const char* COMPLETE = "complete";
    static constexpr const char* ENTER_FRAME = "enterFrame";
    static constexpr const char* RENDER = "render";
    static constexpr const char* RESIZE = "resize";
    static constexpr const char* CLOSE = "close";
    static constexpr const char* OPEN = "open";

    explicit Event(std::string type = "", bool bubbles = false, bool cancelable = false);

    const std::string& type() const { return type_; }
    bool bubbles() const { return bubbles_; }
    bool cancelable() const { return cancelable_; }
    EventPhase eventPhase() const { return phase_; }
    // The dispatcher the event was sent to, and the one whose listeners run
    // now; null before dispatch or once the dispatcher has died.
    std::shared_ptr<EventDispatcher> target() const { return target_.lock(); }
    std::shared_ptr<EventDispatcher> currentTarget() const;

    // No further dispatcher gets the event; the current one finishes.
    void stopPropagation() { stopped_ = true; }
    // Not even the remaining listeners of the current dispatcher get it.
    void stopImmediatePropagation() { stopped_ = stoppedImmediately_ = true; }
    // Cancels the default action, if the event is cancelable.
    void preventDefault() {
        if (cancelable_) defaultPrevented_ = true;
    }
    bool isDefaultPrevented() const { return defaultPrevented_; }

    // A new event of the same class with the same settings, not yet sent.
    virtual std::shared_ptr<Event> clone() const;
    std::string toString() const override;

private:
    friend class EventDispatcher;

    std::string type_;
    bool bubbles_;
    bool cancelable_;
    EventPhase phase_ = EventPhase::None;
    std::weak_ptr<EventDispatcher> target_;
    // Set only while the dispatch, which holds every node on the way, runs.
    EventDispatcher* currentTarget_ = nullptr;
    bool dispatched_ = false;
    bool stopped_ = false;
    bool stoppedImmediately_ = false;
    bool defaultPrevented_ = false;
};

}  // namespace platform

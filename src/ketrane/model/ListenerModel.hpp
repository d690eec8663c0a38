#pragma once
// One listener registration, remembered so that it can be undone later: a
// component keeps one per registration made on it or by it, and its destroy
// removes them all.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Callback.hpp"
#include "platform/core/EventDispatcher.hpp"

namespace ketrane::model {

class ListenerModel {
public:
    ListenerModel(std::weak_ptr<platform::EventDispatcher> target, std::string type, platform::Callback listener,
                  bool useCapture = false, int32_t priority = 0, bool useWeakReference = false);

    // Weak: a record never keeps its dispatcher alive, and a component's
    // records of registrations on itself would otherwise own the component.
    std::weak_ptr<platform::EventDispatcher> target;
    std::string type;
    platform::Callback listener;
    bool useCapture;
    int32_t priority;
    bool useWeakReference;

    // Registers the listener on the target; nothing without a target.
    void add() const;
    // Unregisters it for the type and phase; nothing without a target.
    void remove() const;
    // The record is for this registration (target, type, listener, phase).
    bool matches(const platform::EventDispatcher* dispatcher, const std::string& type, const platform::Callback& listener,
                 bool useCapture) const;
};

}  // namespace ketrane::model

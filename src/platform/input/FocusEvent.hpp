#pragma once
// Keyboard focus moving: "focusOut" to the object losing it, then "focusIn"
// to the one getting it; relatedObject is the other one (null for none).

#include <memory>
#include <string>

#include "platform/core/Event.hpp"

namespace platform {

class InteractiveObject;

class FocusEvent : public Event {
    PLATFORM_REFLECTED(FocusEvent)
public:
    static constexpr const char* FOCUS_IN = "focusIn";
    static constexpr const char* FOCUS_OUT = "focusOut";

    explicit FocusEvent(std::string type = "", bool bubbles = true, bool cancelable = false,
                        const std::shared_ptr<InteractiveObject>& relatedObject = nullptr, bool shiftKey = false,
                        uint32_t keyCode = 0);

    std::shared_ptr<InteractiveObject> relatedObject() const { return related_.lock(); }
    void setRelatedObject(const std::shared_ptr<InteractiveObject>& v) { related_ = v; }
    bool shiftKey() const { return shift_; }
    uint32_t keyCode() const { return keyCode_; }

    std::shared_ptr<Event> clone() const override;

private:
    std::weak_ptr<InteractiveObject> related_;
    bool shift_;
    uint32_t keyCode_;
};

}  // namespace platform

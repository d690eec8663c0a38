#pragma once
// A key going down or up: the runtime key code (Keyboard in Input.hpp), the
// character the key types (0 for none) and the modifiers held.
//
// keyDown is cancelable: preventDefault stops the key's default action (the
// Back key leaving the application, an editing key changing a text field).

#include <memory>
#include <string>

#include "platform/core/Event.hpp"
#include "platform/input/KeyModifiers.hpp"

namespace platform {

class KeyboardEvent : public Event, public KeyModifiers {
    PLATFORM_REFLECTED(KeyboardEvent)
public:
    static constexpr const char* KEY_DOWN = "keyDown";
    static constexpr const char* KEY_UP = "keyUp";

    explicit KeyboardEvent(std::string type = "", bool bubbles = true, bool cancelable = false,
                           uint32_t charCodeValue = 0, uint32_t keyCodeValue = 0, uint32_t keyLocationValue = 0,
                           bool ctrlKey = false, bool altKey = false, bool shiftKey = false,
                           bool commandKey = false);

    uint32_t charCode() const { return charCode_; }
    void setCharCode(uint32_t v) { charCode_ = v; }
    uint32_t keyCode() const { return keyCode_; }
    void setKeyCode(uint32_t v) { keyCode_ = v; }
    uint32_t keyLocation() const { return keyLocation_; }

    std::shared_ptr<Event> clone() const override;
    std::string toString() const override;

private:
    uint32_t charCode_, keyCode_, keyLocation_;
};

}  // namespace platform

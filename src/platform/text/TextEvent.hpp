#pragma once
// An event that carries text: "textInput" is sent by an editable text field
// with the text about to be inserted by the user (typed, pasted or committed
// by the input method); preventDefault keeps it out.

#include <memory>
#include <string>

#include "platform/core/Event.hpp"

namespace platform {

class TextEvent : public Event {
    PLATFORM_REFLECTED(TextEvent)
public:
    static constexpr const char* TEXT_INPUT = "textInput";
    static constexpr const char* LINK = "link";

    explicit TextEvent(std::string type = "", bool bubbles = false, bool cancelable = false, std::string text = "");

    const std::string& text() const { return text_; }
    void setText(const std::string& v) { text_ = v; }

    std::shared_ptr<Event> clone() const override;
    std::string toString() const override;

private:
    std::string text_;
};

}  // namespace platform

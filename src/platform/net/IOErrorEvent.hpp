#pragma once
// A failed input or output operation: a transfer that could not reach its
// server or was answered with an error status, a file that could not be
// opened. Carries a text for people and a numeric id for code.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Event.hpp"

namespace platform {

class IOErrorEvent : public Event {
    PLATFORM_REFLECTED(IOErrorEvent)
public:
    static constexpr const char* IO_ERROR = "ioError";

    explicit IOErrorEvent(std::string type = "", bool bubbles = false, bool cancelable = false,
                          std::string text = "", int32_t id = 0);

    const std::string& text() const { return text_; }
    int32_t errorID() const { return id_; }

    std::shared_ptr<Event> clone() const override;
    std::string toString() const override;

private:
    std::string text_;
    int32_t id_;
};

}  // namespace platform

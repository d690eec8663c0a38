#pragma once
// The status code a server answered a request with, sent before the
// transfer's completion or failure.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Event.hpp"

namespace platform {

class HTTPStatusEvent : public Event {
    PLATFORM_REFLECTED(HTTPStatusEvent)
public:
    static constexpr const char* HTTP_STATUS = "httpStatus";

    explicit HTTPStatusEvent(std::string type = "", bool bubbles = false, bool cancelable = false, int32_t status = 0);

    int32_t status() const { return status_; }

    std::shared_ptr<Event> clone() const override;

private:
    int32_t status_;
};

}  // namespace platform

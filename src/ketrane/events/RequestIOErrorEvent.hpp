#pragma once
// A request that failed: its URL, with the platform's error text and id.
// It carries no payload.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/net/IOErrorEvent.hpp"

namespace ketrane::events {

class RequestIOErrorEvent : public platform::IOErrorEvent {
    PLATFORM_REFLECTED(RequestIOErrorEvent)
public:
    static constexpr const char* IOERROR_EVENT = "ioError";

    explicit RequestIOErrorEvent(std::string type = "", std::string url = "", bool bubbles = false,
                                 bool cancelable = false, std::string text = "", int32_t id = 0);

    std::string url;

    std::shared_ptr<platform::Event> clone() const override;
};

}  // namespace ketrane::events

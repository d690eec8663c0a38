#pragma once
// The answer to a request: its URL, and the answer's body as data.

#include <memory>
#include <string>

#include "ketrane/events/ObjectEvent.hpp"

namespace ketrane::events {

class RequestEvent : public ObjectEvent {
    PLATFORM_REFLECTED(RequestEvent)
public:
    static constexpr const char* COMPLETE = "complete";

    explicit RequestEvent(std::string type = "", std::string url = "", platform::Value data = nullptr,
                          bool bubbles = false, bool cancelable = false);

    std::string url;

    std::shared_ptr<platform::Event> clone() const override;
};

}  // namespace ketrane::events

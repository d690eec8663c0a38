#pragma once
// The base of every event that carries a payload.

#include <memory>
#include <string>

#include "platform/core/Event.hpp"
#include "platform/core/Value.hpp"

namespace ketrane::events {

class ObjectEvent : public platform::Event {
    PLATFORM_REFLECTED(ObjectEvent)
public:
    static constexpr const char* UNSELECT = "unselect";

    explicit ObjectEvent(std::string type = "", platform::Value data = nullptr, bool bubbles = false,
                         bool cancelable = false);

    platform::Value data;

    std::shared_ptr<platform::Event> clone() const override;
    // "[ObjectEvent type=… data=… bubbles=… cancelable=… eventPhase=…]".
    std::string toString() const override;
};

}  // namespace ketrane::events

#pragma once
// An event about list data: a toolkit event whose payload is required.

#include <memory>
#include <string>

#include "vornui/events/VornUIEvent.hpp"

namespace vornui::events {

class ListEvent : public VornUIEvent {
    PLATFORM_REFLECTED(ListEvent)
public:
    static constexpr const char* UPDATE_ITEM = "updateItem";

    ListEvent(std::string type, platform::Value data, bool bubbles = false, bool cancelable = false);

    std::shared_ptr<platform::Event> clone() const override;
};

}  // namespace vornui::events

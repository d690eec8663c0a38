#pragma once
// The second generation's toolkit event: a payload event like the first
// generation's, whose own type texts carry no prefix ("move", "select",
// "change"); the others are the first generation's. The payload is a
// required argument.

#include <memory>
#include <string>

#include "ketrane/events/ObjectEvent.hpp"
#include "vornui/events/VornUIEvent.hpp"

namespace vornUI2::events {

class VornUIEvent : public ketrane::events::ObjectEvent {
    PLATFORM_REFLECTED(VornUIEvent)
    using First = vornui::events::VornUIEvent;

public:
    static constexpr const char* MOVE = "move";
    static constexpr const char* SELECT = "select";
    static constexpr const char* CHANGE = "change";
    static constexpr const char* RENDER_COMPLETED = First::RENDER_COMPLETED;
    static constexpr const char* SHOW_TIP = First::SHOW_TIP;
    static constexpr const char* HIDE_TIP = First::HIDE_TIP;
    static constexpr const char* IMAGE_LOADED = First::IMAGE_LOADED;
    static constexpr const char* SCROLL = First::SCROLL;
    static constexpr const char* FRAME_CHANGED = First::FRAME_CHANGED;
    static constexpr const char* ITEM_RENDER = First::ITEM_RENDER;
    static constexpr const char* SCALE_CHANGE = First::SCALE_CHANGE;

    VornUIEvent(std::string type, platform::Value data, bool bubbles = false, bool cancelable = false);

    // An event of this class with the same type, payload and flags.
    std::shared_ptr<platform::Event> clone() const override;
};

}  // namespace vornUI2::events

/*
 * Declares the toolkit's event class, which adds a set of type texts to a payload event and can
 * copy itself. Senders and listeners meet on the text, not on the constant's name.
 */
#pragma once
// The toolkit's event: a payload event with the toolkit's type texts.

#include <memory>
#include <string>

#include "ketrane/events/ObjectEvent.hpp"

namespace vornui::events {

class VornUIEvent : public ketrane::events::ObjectEvent {
    PLATFORM_REFLECTED(VornUIEvent)
public:
    static constexpr const char* MOVE = "vornui_move";
    static constexpr const char* SELECT = "vornui_select";
    static constexpr const char* CHANGE = "vornui_change";
    static constexpr const char* RENDER_COMPLETED = "renderCompleted";
    static constexpr const char* SHOW_TIP = "showTip";
    static constexpr const char* HIDE_TIP = "hideTip";
    static constexpr const char* IMAGE_LOADED = "imageLoaded";
    static constexpr const char* SCROLL = "scroll";
    static constexpr const char* FRAME_CHANGED = "frameChanged";
    // The text differs from the constant's name: a listener registered under "itemRender" would
    // not hear this event.
    static constexpr const char* ITEM_RENDER = "listRender";
    static constexpr const char* SCALE_CHANGE = "scaleChange";

    // Explicit, so that a bare string does not turn into an event by itself.
    explicit VornUIEvent(std::string type = "", platform::Value data = nullptr, bool bubbles = false,
                         bool cancelable = false);

    std::shared_ptr<platform::Event> clone() const override;

private:
    // The prefix of the toolkit's own type texts.
    static constexpr const char* PREFIX = "vornui_";
};

}  // namespace vornui::events

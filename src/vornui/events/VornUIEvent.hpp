#pragma once
// The toolkit's event: a payload event with the toolkit's type texts.

#include "vornui/events/VornUIEventBase.hpp"

namespace vornui::events {

struct FirstGenerationEventTexts {
    static constexpr const char* MOVE = "vornui_move";
    static constexpr const char* SELECT = "vornui_select";
    static constexpr const char* CHANGE = "vornui_change";
};

class VornUIEvent : public VornUIEventBase<VornUIEvent, FirstGenerationEventTexts> {
    PLATFORM_REFLECTED(VornUIEvent)
public:
    using VornUIEventBase::VornUIEventBase;
};

}  // namespace vornui::events

#pragma once
// The second generation's toolkit event: the first generation's definition
// with its own type texts without the prefix ("move", "select", "change");
// the other types, the payload and its default (null) are the same.

#include "vornui/events/VornUIEventBase.hpp"

namespace vornUI2::events {

struct SecondGenerationEventTexts {
    static constexpr const char* MOVE = "move";
    static constexpr const char* SELECT = "select";
    static constexpr const char* CHANGE = "change";
};

class VornUIEvent : public vornui::events::VornUIEventBase<VornUIEvent, SecondGenerationEventTexts> {
    PLATFORM_REFLECTED(VornUIEvent)
public:
    using VornUIEventBase::VornUIEventBase;
};

}  // namespace vornUI2::events

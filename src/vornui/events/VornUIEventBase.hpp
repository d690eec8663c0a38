#pragma once
// The one definition of the toolkit's event that both generations use: a
// payload event (null when none is given) with the type texts of its
// generation, copied as its own class. Each generation's VornUIEvent is
// this template over itself and its texts, so the two stay separate classes
// that cannot drift apart.

#include <memory>
#include <string>

#include "ketrane/events/ObjectEvent.hpp"
#include "platform/core/Reflection.hpp"

namespace vornui::events {

template <class Self, class Texts>
class VornUIEventBase : public ketrane::events::ObjectEvent {
public:
    // The generation's own texts.
    static constexpr const char* MOVE = Texts::MOVE;
    static constexpr const char* SELECT = Texts::SELECT;
    static constexpr const char* CHANGE = Texts::CHANGE;
    // Those both generations share.
    static constexpr const char* RENDER_COMPLETED = "renderCompleted";
    static constexpr const char* SHOW_TIP = "showTip";
    static constexpr const char* HIDE_TIP = "hideTip";
    static constexpr const char* IMAGE_LOADED = "imageLoaded";
    static constexpr const char* SCROLL = "scroll";
    static constexpr const char* FRAME_CHANGED = "frameChanged";
    static constexpr const char* ITEM_RENDER = "listRender";
    static constexpr const char* SCALE_CHANGE = "scaleChange";

    explicit VornUIEventBase(std::string type = "", platform::Value payload = nullptr, bool bubbles = false,
                             bool cancelable = false)
        : ObjectEvent(std::move(type), std::move(payload), bubbles, cancelable) {}

    // An event of the same class with the same type, payload and flags.
    std::shared_ptr<platform::Event> clone() const override {
        return platform::make<Self>(type(), data, bubbles(), cancelable());
    }

    // The reflected constructor: type, payload (null when not given),
    // bubbles, cancelable.
    static std::shared_ptr<Self> fromArguments(const platform::Args& a) {
        return platform::make<Self>(a.get<std::string>(0, ""), a.get<platform::Value>(1, nullptr), a.get(2, false),
                                    a.get(3, false));
    }
};

}  // namespace vornui::events

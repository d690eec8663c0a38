#pragma once
// A pointer event: where it happened on the stage and in the target's
// coordinates, which buttons and modifiers were down, the wheel's delta and,
// for over/out events, the node on the other side of the move.
//
// localX/localY are in the coordinates of the target, fixed when the event
// is made; they do not change while it bubbles.

#include <cmath>
#include <memory>
#include <string>

#include "platform/core/Event.hpp"
#include "platform/input/KeyModifiers.hpp"

namespace platform {

class InteractiveObject;

class MouseEvent : public Event, public KeyModifiers {
    PLATFORM_REFLECTED(MouseEvent)
public:
    static constexpr const char* CLICK = "click";
    static constexpr const char* MOUSE_DOWN = "mouseDown";
    static constexpr const char* MOUSE_UP = "mouseUp";
    static constexpr const char* MOUSE_MOVE = "mouseMove";
    static constexpr const char* MOUSE_OVER = "mouseOver";
    static constexpr const char* MOUSE_OUT = "mouseOut";
    static constexpr const char* ROLL_OVER = "rollOver";
    static constexpr const char* ROLL_OUT = "rollOut";
    static constexpr const char* MOUSE_WHEEL = "mouseWheel";
    static constexpr const char* RELEASE_OUTSIDE = "releaseOutside";
    static constexpr const char* RIGHT_MOUSE_DOWN = "rightMouseDown";
    static constexpr const char* RIGHT_MOUSE_UP = "rightMouseUp";
    static constexpr const char* RIGHT_CLICK = "rightClick";
    static constexpr const char* MIDDLE_MOUSE_DOWN = "middleMouseDown";
    static constexpr const char* MIDDLE_MOUSE_UP = "middleMouseUp";
    static constexpr const char* MIDDLE_CLICK = "middleClick";

    explicit MouseEvent(std::string type = "", bool bubbles = true, bool cancelable = false,
                        double localX = NAN, double localY = NAN,
                        const std::shared_ptr<InteractiveObject>& relatedObject = nullptr, bool ctrlKey = false,
                        bool altKey = false, bool shiftKey = false, bool buttonDown = false, int32_t delta = 0);

    double localX() const { return localX_; }
    void setLocalX(double v) { localX_ = v; }
    double localY() const { return localY_; }
    void setLocalY(double v) { localY_ = v; }
    double stageX() const { return stageX_; }
    double stageY() const { return stageY_; }
    void setStagePoint(double x, double y) { stageX_ = x, stageY_ = y; }

    std::shared_ptr<InteractiveObject> relatedObject() const { return related_.lock(); }
    void setRelatedObject(const std::shared_ptr<InteractiveObject>& v) { related_ = v; }
    bool buttonDown() const { return buttonDown_; }
    void setButtonDown(bool v) { buttonDown_ = v; }
    // Lines the wheel turned, positive away from the user.
    int32_t delta() const { return delta_; }
    void setDelta(int32_t v) { delta_ = v; }

    std::shared_ptr<Event> clone() const override;
    std::string toString() const override;

private:
    double localX_, localY_;
    double stageX_ = NAN, stageY_ = NAN;
    std::weak_ptr<InteractiveObject> related_;
    bool buttonDown_;
    int32_t delta_;
};

}  // namespace platform

#pragma once
// A touch point's event: its id, whether it is the primary point (the first
// finger down while no other was), where it is on the stage and in the
// target's coordinates, and its contact size and pressure.

#include <cmath>
#include <memory>
#include <string>

#include "platform/core/Event.hpp"

namespace platform {

class InteractiveObject;

class TouchEvent : public Event {
    PLATFORM_REFLECTED(TouchEvent)
public:
    static constexpr const char* TOUCH_BEGIN = "touchBegin";
    static constexpr const char* TOUCH_MOVE = "touchMove";
    static constexpr const char* TOUCH_END = "touchEnd";
    // The point went up on the node it went down on.
    static constexpr const char* TOUCH_TAP = "touchTap";

    explicit TouchEvent(std::string type = "", bool bubbles = true, bool cancelable = false, int32_t touchPointID = 0,
                        bool isPrimaryTouchPoint = false, double localX = NAN, double localY = NAN,
                        double sizeX = NAN, double sizeY = NAN, double pressure = NAN);

    int32_t touchPointID() const { return id_; }
    void setTouchPointID(int32_t v) { id_ = v; }
    bool isPrimaryTouchPoint() const { return primary_; }
    void setIsPrimaryTouchPoint(bool v) { primary_ = v; }
    double localX() const { return localX_; }
    void setLocalX(double v) { localX_ = v; }
    double localY() const { return localY_; }
    void setLocalY(double v) { localY_ = v; }
    double stageX() const { return stageX_; }
    double stageY() const { return stageY_; }
    void setStagePoint(double x, double y) { stageX_ = x, stageY_ = y; }
    double sizeX() const { return sizeX_; }
    double sizeY() const { return sizeY_; }
    double pressure() const { return pressure_; }
    std::shared_ptr<InteractiveObject> relatedObject() const { return related_.lock(); }
    void setRelatedObject(const std::shared_ptr<InteractiveObject>& v) { related_ = v; }

    std::shared_ptr<Event> clone() const override;
    std::string toString() const override;

private:
    int32_t id_;
    bool primary_;
    double localX_, localY_;
    double stageX_ = NAN, stageY_ = NAN;
    double sizeX_, sizeY_, pressure_;
    std::weak_ptr<InteractiveObject> related_;
};

}  // namespace platform

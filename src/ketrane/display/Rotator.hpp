#pragma once
// Turns a display object about a registration point of its choice (in its
// container's coordinates) instead of its own origin. Set the target first,
// then the point, then turn.

#include <memory>

#include "platform/display/DisplayObject.hpp"
#include "platform/pixels/Geometry.hpp"

namespace ketrane::display {

class Rotator {
public:
    explicit Rotator(std::shared_ptr<platform::DisplayObject> target = nullptr,
                     std::shared_ptr<platform::Point> registrationPoint = nullptr);

    // Writing it does not recompute the distance and offset.
    std::shared_ptr<platform::DisplayObject> target;

    const std::shared_ptr<platform::Point>& regPoint() const { return regPoint_; }
    // Stores the point and, with a target, takes its distance and angle.
    void setRegPoint(const std::shared_ptr<platform::Point>& point);
    double rotation() const;
    // Puts the target on its circle about the point for the angle (degrees)
    // and turns it to that angle.
    void setRotation(double degrees);
    void rotateBy(double degrees);

    double dist() const { return dist_; }
    double offset() const { return offset_; }

private:
    std::shared_ptr<platform::Point> regPoint_;
    double dist_ = 0;
    double offset_ = 0;
};

}  // namespace ketrane::display

/*
 * Turns an object about a chosen point by setting its position and rotation together. setRegPoint
 * records the distance and angle that setRotation relies on, so after the target is moved by other
 * means it must run again.
 */
#include "ketrane/display/Rotator.hpp"

#include <cmath>
#include <numbers>

namespace ketrane::display {

Rotator::Rotator(std::shared_ptr<platform::DisplayObject> target_, std::shared_ptr<platform::Point> registrationPoint)
    : target(std::move(target_)) {
    setRegPoint(registrationPoint);
}

void Rotator::setRegPoint(const std::shared_ptr<platform::Point>& point) {
    regPoint_ = point;
    if (!target || !point) return;
    const double dx = point->x - target->x(), dy = point->y - target->y();
    dist_ = std::sqrt(dx * dx + dy * dy);
    const double a = std::atan2(dy, dx) * 180 / std::numbers::pi;
    // Makes degrees - offset_ the direction from the point to the target. An unrotated target at
    // (0, 0) with the point at (10, 0) gives offset 180; setRotation(90) then uses -90° and places
    // it at (10, -10).
    offset_ = 180 - a + target->rotation();
}

double Rotator::rotation() const { return target ? target->rotation() : 0; }

void Rotator::setRotation(double degrees) {
    if (!target || !regPoint_) return;
    const double r = (degrees - offset_) * std::numbers::pi / 180;
    target->setX(regPoint_->x + std::cos(r) * dist_);
    target->setY(regPoint_->y + std::sin(r) * dist_);
    target->setRotation(degrees);
}

void Rotator::rotateBy(double degrees) {
    if (target) setRotation(target->rotation() + degrees);
}

}  // namespace ketrane::display

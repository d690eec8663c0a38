/*
 * Converts a value, a range and a page into the length and position of a thumb. Setters store
 * their number and defer a redraw only if it changed; redraw then runs layout, which settles the
 * page and the overshoot, and layoutThumb, which does the arithmetic along the bar's direction.
 * Since layout uses the track and the thumb without a null check, createChildren has to come
 * first. The pointer helpers at the end work the other way, from a touch to a value, and rely on
 * touch fields that their caller has to fill in.
 */
#include "vornui/components/SimpleScrollBar.hpp"

#include <algorithm>
#include <cmath>

#include "ketrane/display/Draw.hpp"
#include "ketrane/math/MathCore.hpp"
#include "platform/pixels/ColorTransform.hpp"
#include "platform/input/MouseEvent.hpp"
#include "vornui/components/Button.hpp"

namespace vornui::components {

using ketrane::math::MathCore;
using platform::Args;
using platform::Callback;
using platform::make;
using platform::MouseEvent;
using platform::Value;

const platform::ClassRecord& SimpleScrollBar::staticClass() {
    using B = SimpleScrollBar;
    // Registered on the first call and shared by later ones.
    static const platform::ClassRecord& r =
        platform::ClassBuilder<SimpleScrollBar>("vornui.components::SimpleScrollBar")
            .base<Container>()
            .property("direction", &B::direction, &B::setDirection)
            .property("minimum", &B::minimum, &B::setMinimum)
            .property("maximum", &B::maximum, &B::setMaximum)
            .property("page", &B::page, &B::setPage)
            .property("value", &B::value, &B::setValue)
            .property("step", &B::step, &B::setStep)
            .property("repeatDelay", &B::repeatDelay, &B::setRepeatDelay)
            .field("clampToRange", &B::clampToRange)
            .field("thumbOriginalWidth", &B::thumbOriginalWidth)
            .field("thumbOriginalHeight", &B::thumbOriginalHeight)
            .property("thumb", &B::thumb)
            .property("track", &B::track)
            .method("remove", &B::remove)
            .constructor([](const Args& a) { return make<SimpleScrollBar>(a.get<Value>(0, nullptr)); })
            .build();
    return r;
}

SimpleScrollBar::SimpleScrollBar(platform::ConstructKey key, Value dataSource)
    : Container(key, std::move(dataSource)) {}

void SimpleScrollBar::createChildren() {
    setSize(10, 10);
    if (!track_) {
        // The colour is never seen, as the alpha is 0; layout stretches the track over the whole
        // bar.
        track_ = ketrane::display::Draw::getBoxSp(10, 10, 0xFF00FF);
        track_->setAlpha(0);
        track_->addEventListener(MouseEvent::MOUSE_DOWN, method(&SimpleScrollBar::track_touchHandler));
        track_->addEventListener(MouseEvent::MOUSE_UP, method(&SimpleScrollBar::track_touchHandler));
        addChild(track_);
    }
    // Brings the starting value into the range even when clampToRange is off. Later values may
    // leave the range again, which the overshoot display needs.
    if (value_ < minimum_) setValue(minimum_);
    if (value_ > maximum_) setValue(maximum_);
    // Follows the track so that the thumb lies on top of it.
    createThumb();
    Container::createChildren();
}

void SimpleScrollBar::createThumb() {
    if (thumb_) removeElement(thumb_);
    thumb_ = make<Button>("");
    // Black whatever the skin's colour. On the thumb itself: the button
    // resets its normal skin's transform whenever it redraws.
    thumb_->setColorTransform(platform::ColorTransform(1, 1, 1, 1, -255, -255, -255, 0));
    thumb_->setAlpha(1);
    thumb_->setSize(10, 10);
    // These serve as the thumb's thickness and as its fallback minimum length. Values assigned
    // before the thumb is created are overwritten here.
    thumbOriginalWidth = thumbOriginalHeight = 10;
    addChild(thumb_);
}

// --- Settings ---------------------------------------------------------------------

void SimpleScrollBar::change(double& field, double v) {
    // A scroll container sets the value every frame; this test keeps a resting one from causing
    // redraws.
    if (v == field) return;
    field = v;
    deferRedraw();
}

void SimpleScrollBar::setDirection(const std::string& v) {
    if (v == direction_) return;
    // Only "vertical" is laid out vertically; other strings give a horizontal bar.
    direction_ = v;
    deferRedraw();
}

// Moving a limit leaves value_ as it is, even with clampToRange set.
void SimpleScrollBar::setMinimum(double v) { change(minimum_, v); }
void SimpleScrollBar::setMaximum(double v) { change(maximum_, v); }
void SimpleScrollBar::setPage(double v) { change(page_, v); }
void SimpleScrollBar::setRepeatDelay(double seconds) { change(repeatDelay_, seconds); }

void SimpleScrollBar::setValue(double v) {
    // Clamps against the limits in force now, so new limits have to be set before the value that
    // depends on them.
    if (clampToRange) v = MathCore::getRangedNumber(v, minimum_, maximum_);
    change(value_, v);
}

void SimpleScrollBar::setThumbFactory(const Callback& f) {
    if (f == thumbFactory_) return;
    thumbFactory_ = f;
    deferRedraw();
}

// --- Layout -----------------------------------------------------------------------------

void SimpleScrollBar::redraw() {
    thumb_->setDisabled(disabled_ || maximum_ <= minimum_);
    layout();
    Container::redraw();
}

void SimpleScrollBar::layout() {
    track_->setWidth(width());
    track_->setHeight(height());
    const double range = maximum_ - minimum_;
    thumb_->setVisible(range > 0);
    // Leaves before the divisions by the range below.
    if (range <= 0) return;
    // A page of 0 falls back to the step, and a page above the range is cut to it: 150 in a range
    // of 100 counts as 100 and fills the bar.
    double page = page_;
    if (page == 0)
        page = step_;
    else if (page > range)
        page = range;
    // A positive distance on either side; inside the range it stays 0.
    double overshoot = 0;
    if (value_ < minimum_)
        overshoot = minimum_ - value_;
    else if (value_ > maximum_)
        overshoot = value_ - maximum_;
    if (vertical()) {
        // Restores the thickness, which after a change of direction would still be the former
        // length.
        thumb_->setWidth(thumbOriginalWidth);
        layoutThumb(displayHeight(), range, page, overshoot);
    } else {
        thumb_->setHeight(thumbOriginalHeight);
        layoutThumb(displayWidth(), range, page, overshoot);
    }
}

void SimpleScrollBar::layoutThumb(double along, double range, double page, double overshoot) {
    const bool v = vertical();
    // The thumb's own minimum wins when it has one; otherwise the original size is the floor.
    const double ownMin = v ? thumb_->minHeight() : thumb_->minWidth();
    const double minLength = ownMin > 0 ? ownMin : (v ? thumbOriginalHeight : thumbOriginalWidth);
    // A bar of 400 with page 400 in a range of 1000 gives a length of 160. At an overshoot of 100
    // the shrink is min(240, 160) * 100 / 400 = 40, which leaves 120. A thumb that fills the bar
    // does not shrink, since along - length is 0.
    double length = along * page / range;
    // Both the page and the step 0: no length to shrink from.
    double shrink = length > 0 ? std::min(along - length, length) * overshoot / (range * length / along) : 0;
    length = std::max(length - shrink, minLength);
    const double freeSpace = along - length;
    // In that example the free space is 280 and a value of 1100 gives 308, clamped to 280, so the
    // thumb stays at the end. When the minimum length exceeds the bar, the free space is negative;
    // the inner max keeps the upper bound at 0, as std::clamp needs ordered bounds.
    const double pos = std::clamp(freeSpace * (value_ - minimum_) / range, 0.0, std::max(freeSpace, 0.0));
    if (v) {
        thumb_->setHeight(length);
        thumb_->setX((displayWidth() - thumb_->width()) / 2);
        thumb_->setY(pos);
    } else {
        thumb_->setWidth(length);
        thumb_->setY((displayHeight() - thumb_->height()) / 2);
        thumb_->setX(pos);
    }
}

// --- Pointer helpers, never called by the bar itself ----------------------------------------

double SimpleScrollBar::locationToValue(const platform::Point& point) const {
    // Reverses the thumb placement: where the thumb began plus the pointer's travel, as a share of
    // the free space. With range 0 to 1000, free space 240 and a thumb begun at 60, a travel of 60
    // gives 120 / 240, so 500. Without free space the result is the minimum.
    double ratio = 0;
    if (vertical()) {
        const double freeSpace = displayHeight() - thumb_->height();
        if (freeSpace > 0) ratio = std::clamp(thumbStartY_ + point.y - touchStartY_, 0.0, freeSpace) / freeSpace;
    } else {
        const double freeSpace = displayWidth() - thumb_->width();
        if (freeSpace > 0) ratio = std::clamp(thumbStartX_ + point.x - touchStartX_, 0.0, freeSpace) / freeSpace;
    }
    return minimum_ + ratio * (maximum_ - minimum_);
}

void SimpleScrollBar::adjustPage() {
    const double range = maximum_ - minimum_;
    // From value 20 with page 30 and touch value 70, successive calls without a step give 50, then
    // 70, and then change nothing, so a repeated action stops at the touch.
    double page = page_ == 0 ? step_ : page_;
    page = std::min(page, range);
    double next;
    if (touchValue_ < value_)
        next = std::max(touchValue_, value_ - page);
    else if (touchValue_ > value_)
        next = std::min(touchValue_, value_ + page);
    else
        return;
    // The limits are not rounded, so they stay reachable even when they do not fall on a step.
    if (step_ != 0 && next != maximum_ && next != minimum_) next = MathCore::round(next, step_);
    setValue(next);
}

void SimpleScrollBar::startRepeatTimer(const Callback& action) {
    // Stored but not run here; with a delay of 0 or less no timer starts, so the action does not
    // repeat.
    currentRepeatAction = action;
    if (repeatDelay_ <= 0) return;
    if (!repeatTimer_) {
        repeatTimer_ = make<platform::Timer>(repeatDelay_ * 1000);
        addExternalListener(repeatTimer_, platform::TimerEvent::TIMER,
                            method(&SimpleScrollBar::repeatTimer_timerHandler));
    } else {
        // The timer and its listener are created once and reused. The reset returns the count to
        // 0, which the handler's initial wait depends on.
        repeatTimer_->reset();
        repeatTimer_->setDelay(repeatDelay_ * 1000);
    }
    repeatTimer_->start();
}

// The first ticks wait, as a held key waits before it repeats.
void SimpleScrollBar::repeatTimer_timerHandler(const std::shared_ptr<platform::Event>&) {
    // At the default delay of 0.05 seconds the fifth tick comes after about 250 ms, and each later
    // tick runs the action again.
    if (repeatTimer_ && repeatTimer_->currentCount() >= 5 && currentRepeatAction) currentRepeatAction();
}

void SimpleScrollBar::remove() {
    touchPointID_ = -1;
    // The timer is stopped before the bar leaves its parent but is kept, so startRepeatTimer can
    // use it again.
    if (repeatTimer_) repeatTimer_->stop();
    Component::remove();
}

}  // namespace vornui::components

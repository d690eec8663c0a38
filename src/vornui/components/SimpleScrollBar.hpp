#pragma once
// A thin bar that shows a position within a range as a thumb on a track:
// the thumb's length is the page's share of the bar, it shrinks while the
// value stands outside the range (an elastic overshoot shows as a shorter
// thumb at the end) and never falls below its minimum. The bar itself does
// not react to the pointer; it keeps the conversion of a pointer location
// to a value, a page step and a repeat timer for subclasses that do.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Callback.hpp"
#include "platform/pixels/Geometry.hpp"
#include "platform/loop/Timer.hpp"
#include "vornui/components/Container.hpp"

namespace vornui::components {

class Button;

class SimpleScrollBar : public Container {
    PLATFORM_REFLECTED(SimpleScrollBar)
public:
    explicit SimpleScrollBar(platform::ConstructKey key, platform::Value dataSource = nullptr);

    void createChildren() override;

    // --- Range and position (a change defers redraw) --------------------------
    const std::string& direction() const { return direction_; }
    void setDirection(const std::string& v);
    double minimum() const { return minimum_; }
    void setMinimum(double v);
    double maximum() const { return maximum_; }
    void setMaximum(double v);
    double page() const { return page_; }
    void setPage(double v);
    double value() const { return value_; }
    // Clamped into [minimum, maximum] first when clampToRange is set.
    void setValue(double v);
    double step() const { return step_; }
    void setStep(double v) { step_ = v; }
    double repeatDelay() const { return repeatDelay_; }
    void setRepeatDelay(double seconds);
    const platform::Callback& thumbFactory() const { return thumbFactory_; }
    // Kept only: the thumb is always the default one.
    void setThumbFactory(const platform::Callback& f);
    bool clampToRange = false;

    const std::shared_ptr<Button>& thumb() const { return thumb_; }
    const std::shared_ptr<platform::DisplayObject>& track() const { return track_; }
    double thumbOriginalWidth = 10, thumbOriginalHeight = 10;
    platform::Callback currentRepeatAction;

    void redraw() override;
    // Forgets the touch and stops the repeat timer, then leaves the parent.
    void remove();

protected:
    bool vertical() const { return direction_ == "vertical"; }
    void layout();
    // The value under a pointer location of a touch begun at the touch start.
    double locationToValue(const platform::Point& point) const;
    // One page from the value towards the touch value.
    void adjustPage();
    void startRepeatTimer(const platform::Callback& action);
    void repeatTimer_timerHandler(const std::shared_ptr<platform::Event>& event);
    void track_touchHandler(const std::shared_ptr<platform::Event>&) {}
    void thumb_touchHandler(const std::shared_ptr<platform::Event>&) {}

    std::shared_ptr<Button> thumb_;
    std::shared_ptr<platform::DisplayObject> track_;
    std::string direction_ = "horizontal";
    double value_ = 0, minimum_ = 0, maximum_ = 100, step_ = 0, page_ = 50;
    double repeatDelay_ = 0.05;
    platform::Callback thumbFactory_;
    std::shared_ptr<platform::Timer> repeatTimer_;
    int32_t touchPointID_ = -1;
    double touchStartX_ = NOT_SET, touchStartY_ = NOT_SET;
    double thumbStartX_ = NOT_SET, thumbStartY_ = NOT_SET;
    double touchValue_ = NOT_SET;

private:
    void createThumb();
    // Sets a field and defers redraw when it changed.
    void change(double& field, double v);
    // Places the thumb along one axis of length `along`.
    void layoutThumb(double along, double range, double page, double overshoot);
};

}  // namespace vornui::components

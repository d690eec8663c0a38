#pragma once
// A component that places and sizes itself inside its parent: anchor
// distances, centre offsets, fractions of the parent's size, sizes in design
// units and size limits. A container never lays out its children; each one
// lays itself out when it is added, when its parent announces a resize,
// when the global scale changes and when a layout property changes, always
// deferred, so any number of triggers costs one layout per pass.
//
// Layout properties hold NOT_SET (not a number) when not set.

#include <memory>
#include <vector>

#include "platform/core/Event.hpp"
#include "vornui/components/Component.hpp"

namespace vornui::components {

class Container : public Component {
    PLATFORM_REFLECTED(Container)
public:
    explicit Container(platform::ConstructKey key, platform::Value dataSource = nullptr);
    void afterConstruct() override;

    void preinitialize() override;
    void initialize() override;
    void calcSize() override;
    void destroy() override;

    // --- Layout properties (setters clear and defer as the layout rules say)
    void setWidth(double v) override;
    void setHeight(double v) override;
    double left() const { return left_; }
    void setLeft(double v);
    double right() const { return right_; }
    void setRight(double v);
    double top() const { return top_; }
    void setTop(double v);
    double bottom() const { return bottom_; }
    void setBottom(double v);
    double centerX() const { return centerX_; }
    void setCenterX(double v);
    double centerY() const { return centerY_; }
    void setCenterY(double v);
    double percentWidth() const { return percentWidth_; }
    void setPercentWidth(double v);
    double percentHeight() const { return percentHeight_; }
    void setPercentHeight(double v);
    double percentLeft() const { return percentLeft_; }
    void setPercentLeft(double v);
    double percentRight() const { return percentRight_; }
    void setPercentRight(double v);
    double percentTop() const { return percentTop_; }
    void setPercentTop(double v);
    double percentBottom() const { return percentBottom_; }
    void setPercentBottom(double v);
    double percentCenterX() const { return percentCenterX_; }
    void setPercentCenterX(double v) { percentCenterX_ = v; }
    double percentCenterY() const { return percentCenterY_; }
    void setPercentCenterY(double v) { percentCenterY_ = v; }
    double dotWidth() const { return dotWidth_; }
    void setDotWidth(double v);
    double dotHeight() const { return dotHeight_; }
    void setDotHeight(double v);
    double minWidth() const { return minWidth_; }
    void setMinWidth(double v) { minWidth_ = v; }
    double maxWidth() const { return maxWidth_; }
    void setMaxWidth(double v) { maxWidth_ = v; }
    double minHeight() const { return minHeight_; }
    void setMinHeight(double v) { minHeight_ = v; }
    double maxHeight() const { return maxHeight_; }
    void setMaxHeight(double v) { maxHeight_ = v; }
    // When set, its width (height) is the reference of percentWidth
    // (percentHeight) instead of the parent's.
    const std::shared_ptr<platform::DisplayObject>& widthAnchorDisplayObject() const { return widthAnchor_; }
    void setWidthAnchorDisplayObject(const std::shared_ptr<platform::DisplayObject>& node);
    const std::shared_ptr<platform::DisplayObject>& heightAnchorDisplayObject() const { return heightAnchor_; }
    void setHeightAnchorDisplayObject(const std::shared_ptr<platform::DisplayObject>& node);
    bool destroyOnRemove() const { return destroyOnRemove_; }
    void setDestroyOnRemove(bool v) { destroyOnRemove_ = v; }

    // --- Elements ------------------------------------------------------------
    void addElement(const std::shared_ptr<platform::DisplayObject>& element, double x = 0, double y = 0);
    void addElementAt(const std::shared_ptr<platform::DisplayObject>& element, int index, double x = 0,
                      double y = 0);
    void addElements(const std::vector<std::shared_ptr<platform::DisplayObject>>& elements);
    void removeElement(const std::shared_ptr<platform::DisplayObject>& element);
    // From the top down, every child but `except`.
    void removeAllChild(const std::shared_ptr<platform::DisplayObject>& except = nullptr);
    void insertAbove(const std::shared_ptr<platform::DisplayObject>& element,
                     const std::shared_ptr<platform::DisplayObject>& compare);
    void insertBelow(const std::shared_ptr<platform::DisplayObject>& element,
                     const std::shared_ptr<platform::DisplayObject>& compare);

protected:
    virtual void onAdded(const std::shared_ptr<platform::Event>& event);
    virtual void onRemoved(const std::shared_ptr<platform::Event>& event);
    // Defers the layout when the parent itself resized (not a descendant of
    // it whose notification bubbled up).
    virtual void onParentResize(const std::shared_ptr<platform::Event>& event);
    // The base ignores resizes that bubble up to the parent from its other
    // descendants, so it listens for the parent's own only (a resize deep in
    // a tree then calls no listener at each ancestor). A subclass whose
    // onParentResize wants the bubbled ones too says so here.
    virtual bool hearsBubbledParentResizes() const { return false; }
    virtual void onScaleChange(const std::shared_ptr<platform::Event>& event);

    // Points where a generation differs:
    // whether the lifecycle listeners are registered in preinitialize
    // (else after the whole construction);
    virtual bool listensInPreinitialize() const { return true; }
    // where scale changes are announced, and the scale of dotWidth/dotHeight.
    virtual std::shared_ptr<platform::EventDispatcher> scaleDispatcher() const;
    virtual double layoutScale() const;

    void listenToLifecycle();
    void deferLayout();
    platform::Callback layoutCallback() { return layoutMethod(); }

private:
    void stopFollowingParent();
    // The reference size: the stage's size, or the parent's unscaled size.
    void referenceSize(double& w, double& h) const;
    void layoutHorizontally(double refW, double& w);
    void layoutVertically(double refH, double& h);

    double percentWidth_ = NOT_SET;
    std::shared_ptr<platform::DisplayObject> widthAnchor_;
    double percentHeight_ = NOT_SET;
    std::shared_ptr<platform::DisplayObject> heightAnchor_;
    double dotWidth_ = NOT_SET, dotHeight_ = NOT_SET;
    double top_ = NOT_SET, percentTop_ = NOT_SET;
    double bottom_ = NOT_SET, percentBottom_ = NOT_SET;
    double left_ = NOT_SET, percentLeft_ = NOT_SET;
    double right_ = NOT_SET, percentRight_ = NOT_SET;
    double centerX_ = NOT_SET, percentCenterX_ = NOT_SET;
    double centerY_ = NOT_SET, percentCenterY_ = NOT_SET;
    double minHeight_ = 0, maxHeight_ = std::numeric_limits<double>::infinity();
    double minWidth_ = 0, maxWidth_ = std::numeric_limits<double>::infinity();
    bool destroyOnRemove_ = true;
    std::weak_ptr<platform::DisplayObjectContainer> followedParent_;

protected:
    // For subclasses that fill their parent from the start (Page).
    void presetPercentSize(double w, double h) { percentWidth_ = w, percentHeight_ = h; }
};

}  // namespace vornui::components

/*
 * Works out a control's position and size from its parent's size, edge distances, centre offsets,
 * fractions and limits, and edits its list of children. Being added, a resize of the parent or a
 * scale change just queues the layout. When calcSize runs, it picks a size, lets the horizontal
 * and vertical passes place or stretch the control, clamps the result and calls resize. That
 * notification makes child containers queue their own layout, so sizes travel down the tree.
 * Several setters clear properties that compete with the new value; the order of steps in calcSize
 * settles the conflicts that remain.
 */
#include "vornui/components/Container.hpp"

#include <algorithm>
#include <cmath>

#include "ketrane/math/MathCore.hpp"
#include "platform/display/Stage.hpp"
#include "vornui/VornUI.hpp"
#include "vornui/events/VornUIEvent.hpp"

namespace vornui::components {

using platform::Args;
using platform::DisplayObject;
using platform::Event;
using platform::make;
using platform::Value;

namespace {

// Zero counts as set: left = 0 pins the container to the parent's left edge, while NaN leaves that
// edge out of the layout.
bool isSet(double v) { return !std::isnan(v); }
double orZero(double v) { return isSet(v) ? v : 0; }

}  // namespace

const platform::ClassRecord& Container::staticClass() {
    // Built once, on the first call. The names listed here are the keys a configuration object can
    // assign, and each assignment runs the setter with its clearing and deferring.
    static const platform::ClassRecord& r =
        platform::ClassBuilder<Container>("vornui.components::Container")
            .base<Component>()
            .property("left", &Container::left, &Container::setLeft)
            .property("right", &Container::right, &Container::setRight)
            .property("top", &Container::top, &Container::setTop)
            .property("bottom", &Container::bottom, &Container::setBottom)
            .property("centerX", &Container::centerX, &Container::setCenterX)
            .property("centerY", &Container::centerY, &Container::setCenterY)
            .property("percentWidth", &Container::percentWidth, &Container::setPercentWidth)
            .property("percentHeight", &Container::percentHeight, &Container::setPercentHeight)
            .property("percentLeft", &Container::percentLeft, &Container::setPercentLeft)
            .property("percentRight", &Container::percentRight, &Container::setPercentRight)
            .property("percentTop", &Container::percentTop, &Container::setPercentTop)
            .property("percentBottom", &Container::percentBottom, &Container::setPercentBottom)
            .property("percentCenterX", &Container::percentCenterX, &Container::setPercentCenterX)
            .property("percentCenterY", &Container::percentCenterY, &Container::setPercentCenterY)
            .property("dotWidth", &Container::dotWidth, &Container::setDotWidth)
            .property("dotHeight", &Container::dotHeight, &Container::setDotHeight)
            .property("minWidth", &Container::minWidth, &Container::setMinWidth)
            .property("maxWidth", &Container::maxWidth, &Container::setMaxWidth)
            .property("minHeight", &Container::minHeight, &Container::setMinHeight)
            .property("maxHeight", &Container::maxHeight, &Container::setMaxHeight)
            .property("widthAnchorDisplayObject", &Container::widthAnchorDisplayObject,
                      &Container::setWidthAnchorDisplayObject)
            .property("heightAnchorDisplayObject", &Container::heightAnchorDisplayObject,
                      &Container::setHeightAnchorDisplayObject)
            .property("destroyOnRemove", &Container::destroyOnRemove, &Container::setDestroyOnRemove)
            .method("calcSize", &Container::calcSize)
            .constructor([](const Args& a) { return make<Container>(a.get<Value>(0, nullptr)); })
            .build();
    return r;
}

Container::Container(platform::ConstructKey key, Value dataSource) : Component(key, std::move(dataSource)) {}

void Container::afterConstruct() {
    Component::afterConstruct();
    // The base call above has already run preinitialize, so exactly one of the two places
    // registers the listeners. An override of listensInPreinitialize must give the same answer
    // both times, or they are registered twice or not at all.
    if (!listensInPreinitialize()) listenToLifecycle();
}

void Container::preinitialize() {
    Component::preinitialize();
    setMouseChildren(true);
    if (listensInPreinitialize()) listenToLifecycle();
}

void Container::listenToLifecycle() {
    addEventListener(Event::ADDED, method(&Container::onAdded));
    addEventListener(Event::REMOVED, method(&Container::onRemoved));
    // The scale dispatcher is another object, so the registration goes through the recorded route;
    // that lets destroy undo it along with the rest.
    addExternalListener(scaleDispatcher(), events::VornUIEvent::SCALE_CHANGE, method(&Container::onScaleChange));
}

void Container::initialize() {
    Component::initialize();
    deferLayout();
}

std::shared_ptr<platform::EventDispatcher> Container::scaleDispatcher() const { return VornUI::dispatcher(); }
double Container::layoutScale() const { return VornUI::scale(); }

void Container::deferLayout() { callLater(layoutCallback()); }

// --- Lifecycle -------------------------------------------------------------

void Container::onAdded(const std::shared_ptr<Event>& event) {
    // ADDED bubbles, so additions of descendants arrive here too; only the container's own
    // addition changes which parent it follows.
    if (event->target().get() != this) return;
    auto p = parent();
    if (!p) return;
    // Drops the previous parent first, so a container moved between parents does not go on
    // reacting to the old one.
    stopFollowingParent();
    auto listener = method(&Container::onParentResize);
    addExternalListener(p, Event::RESIZE, hearsBubbledParentResizes() ? listener : listener.atTargetOnly());
    followedParent_ = p;
    deferLayout();
}

void Container::onRemoved(const std::shared_ptr<Event>& event) {
    if (event->target().get() != this) return;
    stopFollowingParent();
    // Destruction waits for the queue instead of running inside the removal event. The callback is
    // bound through Component, which declares destroy, so overrides share one identity in the
    // queue; the virtual call still reaches the most derived destroy.
    if (destroyOnRemove_) callLater(method(&Component::destroy));
}

// Safe to call repeatedly: followedParent_ is weak and cleared at once, so a second call, or one
// made after the parent has died, returns early. Otherwise both the record in listeners_ and the
// registration on the parent go. The callback made here matches the earlier one because callbacks
// compare by object and method.
void Container::stopFollowingParent() {
    auto p = followedParent_.lock();
    followedParent_.reset();
    if (!p) return;
    auto listener = method(&Container::onParentResize);
    listeners_.remove(p.get(), Event::RESIZE, listener, false);
    p->removeEventListener(Event::RESIZE, listener);
}

void Container::onParentResize(const std::shared_ptr<Event>& event) {
    // Registered on the parent alone, the listener hears the parent's own
    // notification at the target and its descendants' ones bubbling.
    if (event->eventPhase() == platform::EventPhase::AtTarget) deferLayout();
}

void Container::onScaleChange(const std::shared_ptr<Event>&) { deferLayout(); }

void Container::destroy() {
    stopFollowingParent();
    Component::destroy();
}

// --- Layout ----------------------------------------------------------------

void Container::referenceSize(double& w, double& h) const {
    auto p = parent();
    // The stage is measured by its stage size, not by width(). The isStage() test is also what
    // makes the cast below valid. The parent must not be null here, which calcSize checks before
    // calling.
    if (!p->parent() && p->isStage()) {
        const auto* stage = static_cast<const platform::Stage*>(p.get());
        w = stage->stageWidth();
        h = stage->stageHeight();
        return;
    }
    w = p->width() / p->scaleX();
    h = p->height() / p->scaleY();
}

// Later steps override earlier ones: stored size, then design units, content size, fraction of the
// parent or anchor, and last a pair of opposite edges. With width_ = 100, dotWidth = 200 and a
// scale of 1.5, w becomes 300; a percentWidth of 0.5 in a parent 800 wide then makes it 400.
// Without a parent nothing changes, and being added queues the layout again.
void Container::calcSize() {
    if (!parent()) return;
    double refW = 0, refH = 0;
    referenceSize(refW, refH);
    double w = width_, h = height_;
    if (isSet(dotWidth_) && dotWidth_ != 0) w = dotWidth_ * layoutScale();
    if (isSet(dotHeight_) && dotHeight_ != 0) h = dotHeight_ * layoutScale();
    if (autoSize_) {
        // Comes before the measuring because the content size is the box of all children, hidden
        // ones included.
        hideBorder();
        w = contentWidth();
        h = contentHeight();
    }
    if (isSet(percentWidth_)) w = percentWidth_ * (widthAnchor_ ? widthAnchor_->width() : refW);
    if (isSet(percentHeight_)) h = percentHeight_ * (heightAnchor_ ? heightAnchor_->height() : refH);
    layoutHorizontally(refW, w);
    layoutVertically(refH, h);
    using ketrane::math::MathCore;
    // The limits come after the edge passes, so they also bound a stretched size: left = right =
    // 10 in 800 gives 780, which a maxWidth of 600 cuts to 600. An unset size stays unset and
    // keeps following the content.
    if (isSet(h)) h = MathCore::getRangedNumber(h, minHeight_, maxHeight_);
    if (isSet(w)) w = MathCore::getRangedNumber(w, minWidth_, maxWidth_);
    // Written straight to the fields: setWidth and setHeight would clear the very fractions and
    // design sizes this result came from.
    width_ = w;
    height_ = h;
    resize();
}

// Two edges of the same kind stretch w; a lone right edge moves x instead. With W = 800, left = 20
// and right = 30 give x = 20 and w = 750; right = 30 alone, with w = 100 and scaleX = 2, gives x =
// 800 - 30 - 200 = 570. A centre is read last and overrides x: centerX = 15 with w = 100 at scale
// 1 gives 365.
void Container::layoutHorizontally(double W, double& w) {
    // Reads w by reference, so the centre step below sees a width just stretched by the edges.
    auto displayW = [&] { return (isSet(w) ? w : contentWidth()) * scaleX(); };
    double nx = x();
    bool placed = false;
    // With a fraction set, left_ is an extra offset: percentLeft = 0.1 and left = 5 in 800 give
    // 85.
    if (isSet(percentLeft_)) nx = percentLeft_ * W + orZero(left_), placed = true;
    else if (isSet(left_)) nx = left_, placed = true;
    if (isSet(percentRight_)) {
        if (isSet(percentLeft_)) w = W * (1 - percentRight_ - percentLeft_);
        else nx = W - percentRight_ * W - orZero(right_) - displayW(), placed = true;
    } else if (isSet(right_)) {
        if (isSet(left_)) w = W - left_ - right_;
        else nx = W - right_ - displayW(), placed = true;
    }
    if (isSet(percentCenterX_)) nx = (W - displayW()) * 0.5 + percentCenterX_ * W, placed = true;
    else if (isSet(centerX_)) nx = (W - displayW()) * 0.5 + centerX_, placed = true;
    // Through the setter even when unchanged: a placed container announces
    // its move at every layout.
    if (placed) setX(nx);
}

// Mirrors the horizontal pass except for the order: the bottom edge is read after the centre, so
// it wins. With H = 600, h = 100, centerY = 0 and percentBottom = 0.1, the centre gives 250 and
// the bottom edge then replaces it with 600 - 60 - 100 = 440.
void Container::layoutVertically(double H, double& h) {
    auto displayH = [&] { return (isSet(h) ? h : contentHeight()) * scaleY(); };
    double ny = y();
    bool placed = false;
    if (isSet(percentTop_)) ny = percentTop_ * H + orZero(top_), placed = true;
    else if (isSet(top_)) ny = top_, placed = true;
    if (isSet(percentCenterY_)) ny = (H - displayH()) * 0.5 + percentCenterY_ * H, placed = true;
    else if (isSet(centerY_)) ny = (H - displayH()) * 0.5 + centerY_, placed = true;
    if (isSet(percentBottom_)) {
        if (isSet(percentTop_)) h = H * (1 - percentTop_ - percentBottom_);
        else ny = H - percentBottom_ * H - displayH() - orZero(bottom_), placed = true;
    } else if (isSet(bottom_)) {
        if (isSet(top_)) h = H - top_ - bottom_;
        else ny = H - bottom_ - displayH(), placed = true;
    }
    if (placed) setY(ny);
}

// --- Setters ---------------------------------------------------------------

void Container::setWidth(double v) {
    Component::setWidth(v);
    // Each of these would replace the new width or take part in deriving another at the next
    // layout. left_ and right_ stay, so if both are set they still decide the width.
    percentWidth_ = percentLeft_ = percentRight_ = dotWidth_ = NOT_SET;
}

void Container::setHeight(double v) {
    Component::setHeight(v);
    percentHeight_ = percentTop_ = percentBottom_ = dotHeight_ = NOT_SET;
}

void Container::setLeft(double v) {
    left_ = v;
    // percentLeft_ stays, since left_ adds to it, and so does right_, so the two edges can stretch
    // the width together.
    percentWidth_ = percentRight_ = centerX_ = percentCenterX_ = NOT_SET;
    deferLayout();
}

void Container::setRight(double v) {
    right_ = v;
    percentWidth_ = percentLeft_ = centerX_ = percentCenterX_ = NOT_SET;
    deferLayout();
}

void Container::setTop(double v) {
    top_ = v;
    // Clears only the centring. percentHeight_ survives, but top and bottom together still
    // override it.
    centerY_ = percentCenterY_ = NOT_SET;
    deferLayout();
}

void Container::setBottom(double v) {
    bottom_ = v;
    centerY_ = percentCenterY_ = NOT_SET;
    deferLayout();
}

void Container::setCenterX(double v) {
    centerX_ = v;
    // Centring and edge anchoring exclude each other, so every horizontal edge is dropped;
    // percentWidth_ stays, as it affects only the size.
    percentCenterX_ = percentLeft_ = percentRight_ = left_ = right_ = NOT_SET;
    deferResize();
}

void Container::setCenterY(double v) {
    centerY_ = v;
    percentCenterY_ = percentTop_ = percentBottom_ = top_ = bottom_ = NOT_SET;
    deferResize();
}

// The fraction setters clear nothing. If left and right are both set, they still override
// percentWidth, because calcSize applies them later.
void Container::setPercentWidth(double v) {
    percentWidth_ = v;
    deferLayout();
}
void Container::setPercentHeight(double v) {
    percentHeight_ = v;
    deferLayout();
}
void Container::setPercentLeft(double v) {
    percentLeft_ = v;
    deferLayout();
}
void Container::setPercentRight(double v) {
    percentRight_ = v;
    deferLayout();
}
void Container::setPercentTop(double v) {
    percentTop_ = v;
    deferLayout();
}
void Container::setPercentBottom(double v) {
    percentBottom_ = v;
    deferLayout();
}

void Container::setDotWidth(double v) {
    // NaN never equals itself, so clearing an already unset value needs its own test to count as
    // no change. Returning here also leaves the fractions uncleared.
    if (v == dotWidth_ || (std::isnan(v) && std::isnan(dotWidth_))) return;
    dotWidth_ = v;
    percentWidth_ = percentLeft_ = percentRight_ = NOT_SET;
    deferLayout();
}

void Container::setDotHeight(double v) {
    if (v == dotHeight_ || (std::isnan(v) && std::isnan(dotHeight_))) return;
    dotHeight_ = v;
    percentHeight_ = percentTop_ = percentBottom_ = NOT_SET;
    deferLayout();
}

void Container::setWidthAnchorDisplayObject(const std::shared_ptr<DisplayObject>& node) {
    if (node == widthAnchor_) return;
    // Held by a shared pointer, so the anchor lives at least as long as this reference. Its width
    // is read during the layout, not here.
    widthAnchor_ = node;
    deferLayout();
}

void Container::setHeightAnchorDisplayObject(const std::shared_ptr<DisplayObject>& node) {
    if (node == heightAnchor_) return;
    heightAnchor_ = node;
    deferLayout();
}

// --- Elements --------------------------------------------------------------

void Container::addElement(const std::shared_ptr<DisplayObject>& element, double x, double y) {
    // The position is set before the child is added, so listeners to its addition already see it.
    // Leaving out x and y moves the element to 0, 0; addElements keeps the existing positions.
    element->setX(x);
    element->setY(y);
    addChild(element);
}

void Container::addElementAt(const std::shared_ptr<DisplayObject>& element, int index, double x, double y) {
    element->setX(x);
    element->setY(y);
    addChildAt(element, index);
}

void Container::addElements(const std::vector<std::shared_ptr<DisplayObject>>& elements) {
    for (const auto& e : elements) addChild(e);
}

void Container::removeElement(const std::shared_ptr<DisplayObject>& element) {
    if (element && element->parent().get() == this) removeChild(element);
}

void Container::removeAllChild(const std::shared_ptr<DisplayObject>& except) {
    for (int i = numChildren() - 1; i >= 0; --i) {
        // Removing a child runs listeners that may remove others, so the index is checked again.
        // Going downwards keeps the indices still to be visited unaffected by each removal.
        if (i >= numChildren()) continue;
        auto child = getChildAt(i);
        if (child != except) removeChild(child);
    }
}

void Container::insertAbove(const std::shared_ptr<DisplayObject>& element,
                            const std::shared_ptr<DisplayObject>& compare) {
    if (element->parent().get() == this) removeChild(element);
    addChildAt(element, std::min(getChildIndex(compare) + 1, numChildren()));
}

void Container::insertBelow(const std::shared_ptr<DisplayObject>& element,
                            const std::shared_ptr<DisplayObject>& compare) {
    // Removal must come before the index lookup, as it shifts the later children. Putting A below
    // C in A, B, C leaves B, C, finds C at 1 and gives B, A, C; the old index 2 would have put A
    // above C.
    if (element->parent().get() == this) removeChild(element);
    addChildAt(element, std::max(getChildIndex(compare), 0));
}

}  // namespace vornui::components

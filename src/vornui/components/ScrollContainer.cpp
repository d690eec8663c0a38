/*
 * Turns presses, wheel turns and frame ticks into one speed per axis, and those speeds into the
 * position of container_. The pointer handlers only record where a press began, switch onDrag_ or
 * add to a speed; the movement follows in onFrame, through onDrag or offDrag, after which the bars
 * get their new values. Without a drag, overload measures how far the content is out of place and
 * settle adjusts the speed to it. Page sizes, ranges and bar visibility are refreshed separately,
 * in redraw and resize. Those two and onFrame use both bars without a null check, so
 * createChildren has to run before them.
 */
#include "vornui/components/ScrollContainer.hpp"

#include <cmath>

#include "ketrane/display/Draw.hpp"
#include "platform/pixels/Geometry.hpp"
#include "platform/display/Stage.hpp"
#include "platform/input/Input.hpp"
#include "platform/input/MouseEvent.hpp"
#include "vornui/components/SimpleScrollBar.hpp"

namespace vornui::components {

using platform::Args;
using platform::DisplayObject;
using platform::Event;
using platform::make;
using platform::MouseEvent;
using platform::Value;

namespace {

// One axis of a frame without a drag: an overshoot pulls back by half of
// itself (braking first while still moving outward), otherwise friction.
void settle(double overload, double& speed) {
    if (overload != 0) {
        // Equal signs mean the content is still heading outward, so the pull is added to its
        // speed: overload 20 and speed 8 give 8 - 10 = -2. Otherwise the pull replaces the speed,
        // so pulls from earlier frames do not add up and throw the content across the edge.
        if (overload * speed > 0)
            speed += -0.5 * overload;
        else
            speed = -0.5 * overload;
    } else {
        speed *= 0.9;
    }
    // Friction alone would only approach 0. The cut also ends the pull for overshoots under 1
    // pixel, which offDrag finishes by snapping.
    if (std::fabs(speed) < 0.5) speed = 0;
}

// How far a span at `pos` of `content` length stands past a box of `box`.
double overload(double pos, double content, double box) {
    // In a box of 400, a content of 1000 at -650 ends at 350, which gives max(-50, -650) = -50. A
    // content of 300 at -20 gives max(-120, -20) = -20, so a short content returns to 0 and not to
    // the far edge.
    if (pos < 0 && content + pos < box) return std::max(content + pos - box, pos);
    // A content of 1000 at 30 gives min(630, 30) = 30. A content of 300 at 50 still fits and
    // counts as in place; at 150 it gives min(50, 150) = 50, so a short content may rest anywhere
    // from 0 to 100.
    if (pos > 0 && content + pos > box) return std::min(content + pos - box, pos);
    return 0;
}

}  // namespace

const platform::ClassRecord& ScrollContainer::staticClass() {
    using S = ScrollContainer;
    // Built once, on the first call; later calls return the same record.
    static const platform::ClassRecord& r =
        platform::ClassBuilder<ScrollContainer>("vornui.components::ScrollContainer")
            .base<Container>()
            .property("content", &S::content, &S::setContent)
            .property("container", &S::container)
            .property("scrollX", &S::scrollX, &S::setScrollX)
            .property("scrollY", &S::scrollY, &S::setScrollY)
            .property("maxScrollX", &S::maxScrollX)
            .property("maxScrollY", &S::maxScrollY)
            .property("overloadX", &S::overloadX)
            .property("overloadY", &S::overloadY)
            .property("direction", &S::direction, &S::setDirection)
            .field("touchScroll", &S::touchScroll)
            .property("hasHorizontalScrollBar", &S::hasHorizontalScrollBar, &S::setHasHorizontalScrollBar)
            .property("hasVerticalScrollBar", &S::hasVerticalScrollBar, &S::setHasVerticalScrollBar)
            .field("horizontalScrollBar", &S::horizontalScrollBar)
            .field("verticalScrollBar", &S::verticalScrollBar)
            .method("addContent", &S::addContent)
            .method("removeContent", &S::removeContent)
            .method("removeContentAt", &S::removeContentAt)
            .method("removeAllContent", &S::removeAllContent)
            .method("onDrag", &S::onDrag)
            .method("offDrag", &S::offDrag)
            .method("startDrag", &S::startDrag)
            .method("stopDrag", &S::stopDrag)
            .constructor([](const Args& a) {
                return make<ScrollContainer>(a.get<std::shared_ptr<DisplayObject>>(0, nullptr),
                                             a.get<Value>(1, nullptr));
            })
            .build();
    return r;
}

// container_ exists from here on, so children and scroll offsets can be set before createChildren
// puts it on display. The content argument is only held until afterConstruct.
ScrollContainer::ScrollContainer(platform::ConstructKey key, std::shared_ptr<DisplayObject> content,
                                 Value dataSource)
    : Container(key, std::move(dataSource)), container_(make<Container>()),
      constructorContent_(std::move(content)) {}

void ScrollContainer::afterConstruct() {
    Container::afterConstruct();
    setContent(constructorContent_);
    // Dropped so that this second reference does not keep a content alive after it has been
    // replaced.
    constructorContent_.reset();
}

// --- Construction ---------------------------------------------------------------

void ScrollContainer::preinitialize() {
    Container::preinitialize();
    setSize(400, 400);
}

void ScrollContainer::createChildren() {
    // Without a background of its own, whose box-sized skin would count as
    // content and keep a small content from resting inside the box.
    container_->setBgSkin(nullptr);
    container_->setPercentWidth(1);
    container_->setPercentHeight(1);
    addChild(container_);
    horizontalScrollBar = make<SimpleScrollBar>();
    horizontalScrollBar->setDirection(HORIZONTAL);
    horizontalScrollBar->setPercentWidth(1);
    horizontalScrollBar->setBottom(0);
    addChild(horizontalScrollBar);
    verticalScrollBar = make<SimpleScrollBar>();
    verticalScrollBar->setDirection(VERTICAL);
    verticalScrollBar->setPercentHeight(1);
    verticalScrollBar->setRight(0);
    addChild(verticalScrollBar);
    if (content_) {
        container_->addChild(content_);
        // A content known by now gives the box its own size in place of the default from
        // preinitialize. This has to come before the background below, which is drawn at the
        // current width and height.
        setSize(content_->width(), content_->height());
    }
    // Invisible, yet it takes the pointer over the empty parts of the box.
    if (!bgSkin_) {
        bgSkin_ = ketrane::display::Draw::getBoxSp(width(), height(), 0xFFFFFF);
        bgSkin_->setAlpha(0);
    }
    Container::createChildren();
    deferRedraw();
}

void ScrollContainer::initialize() {
    Container::initialize();
    addEventListener(MouseEvent::MOUSE_DOWN, method(&ScrollContainer::onPointerDown));
    addEventListener(MouseEvent::MOUSE_UP, method(&ScrollContainer::onPointerUp));
    // A release outside the box must end the drag too, or onDrag_ would stay set and the content
    // would go on following the pointer.
    addEventListener(MouseEvent::RELEASE_OUTSIDE, method(&ScrollContainer::onPointerUp));
    addEventListener(MouseEvent::MOUSE_WHEEL, method(&ScrollContainer::onWheel));
    addEventListener(Event::ENTER_FRAME, method(&ScrollContainer::onFrame));
    // The clip keeps its origin at 0, 0: scrolling moves container_ and not this rectangle, which
    // is why the bars stay in place.
    setScrollRect(make<platform::Rectangle>(0, 0, width(), height()));
}

// --- Content ----------------------------------------------------------------------

void ScrollContainer::setContent(const std::shared_ptr<DisplayObject>& content) {
    if (!content) return;
    // The old content may have moved to another parent in the meantime, so it is detached only
    // while it still sits in container_.
    if (content_ && content_ != content && content_->parent() == container_) container_->removeChild(content_);
    content_ = content;
    container_->addChild(content_);
    // Bar ranges and visibility depend on the content's size and are worked out in redraw.
    deferRedraw();
}

std::shared_ptr<DisplayObject> ScrollContainer::addContent(const std::shared_ptr<DisplayObject>& child) {
    container_->addChild(child);
    // Called once the child list has changed, so an override already sees the new children.
    contentChanged();
    return child;
}

std::shared_ptr<DisplayObject> ScrollContainer::removeContent(const std::shared_ptr<DisplayObject>& child) {
    // A node that is not a direct child of container_ is left alone but still returned, so the
    // result does not tell whether anything was removed.
    if (child && child->parent() == container_) {
        container_->removeChild(child);
        contentChanged();
    }
    return child;
}

std::shared_ptr<DisplayObject> ScrollContainer::removeContentAt(int index) {
    // Valid indexes run from 0 to numChildren - 1; others give null and do not report a change.
    if (index < 0 || index >= container_->numChildren()) return nullptr;
    auto child = container_->getChildAt(index);
    container_->removeChild(child);
    contentChanged();
    return child;
}

void ScrollContainer::removeAllContent(int) {
    container_->removeChildren();
    contentChanged();
}

// Overshoot, scroll limits, bar values and bar visibility all read the extent through this pair,
// so an override shifts them together.
double ScrollContainer::innerContentWidth() const { return container_->contentWidth(); }
double ScrollContainer::innerContentHeight() const { return container_->contentHeight(); }

// --- Position ------------------------------------------------------------------------

double ScrollContainer::scrollX() const { return -container_->x(); }
double ScrollContainer::scrollY() const { return -container_->y(); }
// Changes the position only: an offset of 150 puts container_ at -150, and a glide in progress
// keeps its speed and goes on from there.
void ScrollContainer::setScrollX(double v) { container_->setX(-v); }
void ScrollContainer::setScrollY(double v) { container_->setY(-v); }

double ScrollContainer::overloadX() const { return overload(container_->x(), innerContentWidth(), width()); }
double ScrollContainer::overloadY() const { return overload(container_->y(), innerContentHeight(), height()); }

void ScrollContainer::setHasHorizontalScrollBar(bool v) {
    if (v == hasHorizontalScrollBar_) return;
    hasHorizontalScrollBar_ = v;
    deferRedraw();
}

void ScrollContainer::setHasVerticalScrollBar(bool v) {
    if (v == hasVerticalScrollBar_) return;
    hasVerticalScrollBar_ = v;
    deferRedraw();
}

// --- Pointer ------------------------------------------------------------------------------

bool ScrollContainer::pointerPosition(double& x, double& y) const {
    auto st = stage();
    // Off the stage x and y are left as the caller set them.
    if (!st) return false;
    auto& input = platform::Input::of(*st);
    auto local = globalToLocal(platform::Point(input.pointerX(), input.pointerY()));
    x = local->x, y = local->y;
    return true;
}

void ScrollContainer::beginAt(double x, double y) {
    // The start point stays fixed during a drag and serves the click threshold; the last point
    // advances with each dragged frame and serves the speed.
    startX_ = lastX_ = x;
    startY_ = lastY_ = y;
}

void ScrollContainer::onPointerDown(const std::shared_ptr<Event>& event) {
    auto pointer = std::dynamic_pointer_cast<MouseEvent>(event);
    if (!pointer) return;
    auto local = globalToLocal(platform::Point(pointer->stageX(), pointer->stageY()));
    beginAt(local->x, local->y);
    // The old speed is not cleared here. In a drag the next onDrag overwrites it, so pressing on
    // gliding content with a still pointer stops it.
    if (touchScroll) onDrag_ = true;
}

void ScrollContainer::onPointerUp(const std::shared_ptr<Event>&) { stopDrag(); }

void ScrollContainer::startDrag() {
    double x = 0, y = 0;
    if (pointerPosition(x, y)) beginAt(x, y);
    onDrag_ = true;
}

void ScrollContainer::stopDrag() {
    // The speeds are kept, so the content glides on with the movement of the last dragged frame.
    onDrag_ = false;
    container_->setMouseChildren(true);
}

void ScrollContainer::onWheel(const std::shared_ptr<Event>& event) {
    auto pointer = std::dynamic_pointer_cast<MouseEvent>(event);
    if (!pointer) return;
    // The wheel adds to the speed and not to the position. From rest and away from the edges, a
    // delta of 1 gives speed 5, then 4.5, 4.05 and so on, about 40 pixels in total before settle
    // stops it.
    const double push = pointer->delta() * mouseWheelScrollStep_;
    // With the default setting and a box 400 wide, a content 410 wide scrolls vertically and one
    // 411 wide horizontally, even if it is also taller than the box.
    if (mouseWheelScrollDirection_ == VERTICAL)
        speedY_ += push;
    else if (mouseWheelScrollDirection_ == HORIZONTAL)
        speedX_ += push;
    else if (innerContentWidth() <= width() + 10)
        speedY_ += push;
    else
        speedX_ += push;
}

// --- Motion ----------------------------------------------------------------------------------

void ScrollContainer::onFrame(const std::shared_ptr<Event>&) {
    if (onDrag_)
        onDrag();
    else
        offDrag();
    // Comes after the movement, so the bars show this frame's position.
    updateBarValues();
}

void ScrollContainer::onDrag() {
    double x = 0, y = 0;
    if (!pointerPosition(x, y)) return;
    // The speed is the pointer's travel since the previous frame, so a pointer held still before
    // release leaves no glide.
    speedX_ = x - lastX_;
    speedY_ = y - lastY_;
    lastX_ = x, lastY_ = y;
    // Either axis is enough, even one that direction_ locks. Moving back under the threshold does
    // not undo this; only stopDrag lets the content take the pointer again.
    if (std::fabs(x - startX_) > CLICK_THRESHOLD || std::fabs(y - startY_) > CLICK_THRESHOLD)
        container_->setMouseChildren(false);
    // Dragged further past an edge: half the pointer's speed.
    if (overloadY() * speedY_ > 0) speedY_ *= 0.5;
    if (overloadX() * speedX_ > 0) speedX_ *= 0.5;
    if (direction_ != HORIZONTAL && speedY_ != 0) container_->setY(container_->y() + speedY_);
    if (direction_ != VERTICAL && speedX_ != 0) container_->setX(container_->x() + speedX_);
}

void ScrollContainer::offDrag() {
    // Both overshoots are read before anything moves, so the pull and the snap use the same
    // figures. From rest, an overshoot of 40 becomes 20, 10, 5, 2.5, 1.25 and 0.625 in successive
    // frames, and the seventh snaps it to 0.
    const double oy = overloadY(), ox = overloadX();
    settle(oy, speedY_);
    settle(ox, speedX_);
    if (direction_ != HORIZONTAL) {
        // Within a pixel of the edge it snaps onto it.
        if (oy >= -1 && oy <= 1 && oy != 0)
            container_->setY(container_->y() - oy);
        else if (speedY_ != 0)
            container_->setY(container_->y() + speedY_);
    }
    // A locked axis still has its speed settled above but is not moved.
    if (direction_ != VERTICAL) {
        if (ox > -1 && ox <= 1 && ox != 0)
            container_->setX(container_->x() - ox);
        else if (speedX_ != 0)
            container_->setX(container_->x() + speedX_);
    }
}

// --- Bars, redraw and resize ------------------------------------------------------------------

// The value runs from 0 at the start to the content's size at the end of
// the scrollable range; an axis with nothing to scroll reads 0 (its bar is
// hidden then).
void ScrollContainer::updateBarValues() {
    // With content 1000 in a box of 400, position -300 gives 300 / 600 * 1000 = 500, and the end
    // at -600 gives 1000, the bar's maximum. Positions past an edge give values outside the range,
    // which the bar shows as a shorter thumb. Equal sizes are caught first, as they would divide
    // by 0.
    auto value = [](double pos, double content, double box) {
        return content == box ? 0.0 : -pos / (content - box) * content;
    };
    verticalScrollBar->setValue(value(container_->y(), innerContentHeight(), height()));
    horizontalScrollBar->setValue(value(container_->x(), innerContentWidth(), width()));
}

void ScrollContainer::redraw() {
    if (content_) {
        verticalScrollBar->setPage(height());
        verticalScrollBar->setMinimum(0);
        verticalScrollBar->setMaximum(content_->height());
        horizontalScrollBar->setPage(width());
        horizontalScrollBar->setMinimum(0);
        horizontalScrollBar->setMaximum(content_->width());
    }
    // The default direction, ALL, fits neither test, so it moves both ways with both bars hidden.
    const bool horizontal = direction_ == HORIZONTAL || direction_ == ANY;
    const bool vertical = direction_ == VERTICAL || direction_ == ANY;
    horizontalScrollBar->setVisible(horizontal && hasHorizontalScrollBar_ && width() < innerContentWidth());
    verticalScrollBar->setVisible(vertical && hasVerticalScrollBar_ && height() < innerContentHeight());
    Container::redraw();
}

void ScrollContainer::resize() {
    Container::resize();
    const double w = width(), h = height();
    // With a side of 0 the previous clip stays in force instead of an empty one.
    if (w != 0 && h != 0) setScrollRect(make<platform::Rectangle>(0, 0, w, h));
    // The page is the visible length, so a box of 400 over a content of 1000 gives a thumb of 40
    // percent of the bar.
    verticalScrollBar->setPage(h);
    verticalScrollBar->setMinimum(0);
    verticalScrollBar->setMaximum(innerContentHeight());
    if (content_) {
        horizontalScrollBar->setPage(w);
        horizontalScrollBar->setMinimum(0);
        horizontalScrollBar->setMaximum(innerContentWidth());
    }
}

}  // namespace vornui::components

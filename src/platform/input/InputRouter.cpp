/*
 * Hit-tests raw pointer and touch input and sends the resulting events to the nodes found. The
 * calls move, down, up and wheel share an opening: locate records the position and finds the
 * target, then updateOver settles the over and roll events before the call's own event goes out.
 * sendMouse reads x_, y_ and down_[0] from the router, so these must be current before it runs. A
 * primary touch that drives the pointer goes through the same mouse calls, and primary-button
 * presses, drags and releases are also passed to InputFocus.
 */
#include "platform/input/InputRouter.hpp"

#include <vector>

#include "platform/display/DisplayObject.hpp"
#include "platform/input/InputFocus.hpp"
#include "platform/input/InputHitTest.hpp"
#include "platform/input/MouseEvent.hpp"
#include "platform/display/Sprite.hpp"
#include "platform/display/Stage.hpp"
#include "platform/input/TouchEvent.hpp"

namespace platform {

namespace {

// These three tables are indexed by the numeric value of PointerButton, as are down_ and pressed_,
// so their order and length must stay in step with it.
constexpr const char* DOWN_TYPES[] = {MouseEvent::MOUSE_DOWN, MouseEvent::MIDDLE_MOUSE_DOWN,
                                      MouseEvent::RIGHT_MOUSE_DOWN};
constexpr const char* UP_TYPES[] = {MouseEvent::MOUSE_UP, MouseEvent::MIDDLE_MOUSE_UP, MouseEvent::RIGHT_MOUSE_UP};
constexpr const char* CLICK_TYPES[] = {MouseEvent::CLICK, MouseEvent::MIDDLE_CLICK, MouseEvent::RIGHT_CLICK};

int buttonIndex(PointerButton b) { return static_cast<int>(b); }

// The node and its ancestors, innermost first.
std::vector<std::shared_ptr<InteractiveObject>> chainOf(const std::shared_ptr<InteractiveObject>& node) {
    std::vector<std::shared_ptr<InteractiveObject>> chain;
    if (!node) return chain;
    chain.push_back(node);
    for (auto p = node->parent(); p; p = p->parent()) chain.push_back(p);
    return chain;
}

// A node counts as holding itself. Null on either side gives false, so when the pointer leaves for
// nothing the whole old chain rolls out.
bool holds(const std::shared_ptr<InteractiveObject>& ancestor, const std::shared_ptr<InteractiveObject>& node) {
    if (!ancestor || !node) return false;
    if (ancestor == node) return true;
    auto* container = dynamic_cast<DisplayObjectContainer*>(ancestor.get());
    return container && container->contains(node.get());
}

void localPoint(const DisplayObject& node, double x, double y, double& lx, double& ly) {
    auto p = node.globalToLocal(Point(x, y));
    lx = p->x, ly = p->y;
}

}  // namespace

InputRouter::InputRouter(Stage& stage, InputFocus& focus) : stage_(stage.self<Stage>()), focus_(focus) {}

std::shared_ptr<InteractiveObject> InputRouter::locate(double x, double y) {
    x_ = x, y_ = y, inside_ = true;
    auto stage = stage_.lock();
    return stage ? pointerTargetAt(*stage, x, y) : nullptr;
}

void InputRouter::sendMouse(const std::shared_ptr<InteractiveObject>& to, const char* type, const KeyModifiers& mods,
                            const std::shared_ptr<InteractiveObject>& related, int delta, bool bubbles) {
    if (!to) return;
    double lx, ly;
    localPoint(*to, x_, y_, lx, ly);
    // buttonDown reflects the primary button alone. Since down and up change down_ before sending,
    // a primary mouseDown carries true and its mouseUp false.
    auto e = make<MouseEvent>(type, bubbles, false, lx, ly, related, mods.control, mods.alt, mods.shift, down_[0],
                              delta);
    e->setCommandKey(mods.command);
    e->setStagePoint(x_, y_);
    to->dispatchEvent(e);
}

// Example: P holds siblings A and B, and the pointer goes from A to B. A gets mouseOut and
// rollOut, then B gets rollOver and mouseOver; P holds both, so it gets no roll event.
void InputRouter::updateOver(const std::shared_ptr<InteractiveObject>& target, const KeyModifiers& mods) {
    auto old = over_.lock();
    if (old == target) return;
    // Stored before the sends, so a listener that causes another update compares against the new
    // target and does not repeat these events.
    over_ = target;
    sendMouse(old, MouseEvent::MOUSE_OUT, mods, target);
    // The chain is a copied list of shared pointers, so listeners may remove nodes from the tree
    // without upsetting the loop.
    for (const auto& node : chainOf(old))
        if (!holds(node, target)) sendMouse(node, MouseEvent::ROLL_OUT, mods, target, 0, false);
    auto entered = chainOf(target);
    for (auto it = entered.rbegin(); it != entered.rend(); ++it)
        if (!holds(*it, old)) sendMouse(*it, MouseEvent::ROLL_OVER, mods, old, 0, false);
    sendMouse(target, MouseEvent::MOUSE_OVER, mods, old);
}

void InputRouter::move(double x, double y, const KeyModifiers& mods) {
    auto target = locate(x, y);
    updateOver(target, mods);
    sendMouse(target, MouseEvent::MOUSE_MOVE, mods);
    if (down_[0]) focus_.pointerDragged(x, y);
}

void InputRouter::down(double x, double y, PointerButton button, const KeyModifiers& mods) {
    auto target = locate(x, y);
    updateOver(target, mods);
    int b = buttonIndex(button);
    down_[b] = true;
    // Held weakly: a node destroyed between press and release gets neither click nor
    // releaseOutside.
    pressed_[b] = target;
    sendMouse(target, DOWN_TYPES[b], mods);
    // Comes after mouseDown, so that event's listeners run before the focus changes.
    if (b == 0) focus_.pointerPressed(target, x, y, mods.shift);
}

void InputRouter::up(double x, double y, PointerButton button, const KeyModifiers& mods) {
    auto target = locate(x, y);
    updateOver(target, mods);
    int b = buttonIndex(button);
    down_[b] = false;
    sendMouse(target, UP_TYPES[b], mods);
    finishPress(target, b, mods);
    if (b == 0) focus_.pointerReleased();
}

// The press is taken and cleared before anything is sent, so it can finish only once. If A was
// pressed and holds L, a release on A clicks, a release on L sends nothing more, and a release
// elsewhere sends releaseOutside, for the primary button only.
void InputRouter::finishPress(const std::shared_ptr<InteractiveObject>& target, int b, const KeyModifiers& mods) {
    auto pressed = pressed_[b].lock();
    pressed_[b].reset();
    if (!pressed) return;
    if (pressed == target) sendMouse(target, CLICK_TYPES[b], mods);
    else if (b == 0 && !holds(pressed, target)) sendMouse(pressed, MouseEvent::RELEASE_OUTSIDE, mods, target);
}

void InputRouter::wheel(double x, double y, int delta, const KeyModifiers& mods) {
    auto target = locate(x, y);
    updateOver(target, mods);
    sendMouse(target, MouseEvent::MOUSE_WHEEL, mods, nullptr, delta);
}

void InputRouter::leave(const KeyModifiers& mods) {
    inside_ = false;
    // x_ and y_ keep the last located point, which the out events sent here carry.
    updateOver(nullptr, mods);
    if (auto stage = stage_.lock()) stage->dispatchEvent(make<Event>("mouseLeave"));
}

// --- Touch ------------------------------------------------------------------------

void InputRouter::sendTouch(const std::shared_ptr<InteractiveObject>& to, const char* type, int64_t id,
                            const Touch& touch, double x, double y) {
    if (!to) return;
    double lx, ly;
    localPoint(*to, x, y, lx, ly);
    auto e = make<TouchEvent>(type, true, false, static_cast<int32_t>(id), touch.primary, lx, ly);
    e->setStagePoint(x, y);
    to->dispatchEvent(e);
}

void InputRouter::touchBegin(int64_t id, double x, double y, bool primary, bool drivesPointer,
                             const KeyModifiers& mods) {
    auto stage = stage_.lock();
    if (!stage) return;
    // Uses the hit test directly instead of locate, so a touch that does not drive the pointer
    // leaves the pointer's position alone.
    auto target = pointerTargetAt(*stage, x, y);
    Touch touch{target, primary, primary && drivesPointer};
    touches_[id] = touch;
    sendTouch(target, TouchEvent::TOUCH_BEGIN, id, touch, x, y);
    if (touch.drivesPointer) down(x, y, PointerButton::Primary, mods);
}

void InputRouter::touchMove(int64_t id, double x, double y, const KeyModifiers& mods) {
    auto stage = stage_.lock();
    auto found = touches_.find(id);
    if (!stage || found == touches_.end()) return;
    // Copied, because a listener may call reset() and clear the map while the events go out.
    Touch touch = found->second;
    sendTouch(pointerTargetAt(*stage, x, y), TouchEvent::TOUCH_MOVE, id, touch, x, y);
    if (touch.drivesPointer) move(x, y, mods);
}

void InputRouter::touchEnd(int64_t id, double x, double y, const KeyModifiers& mods) {
    auto stage = stage_.lock();
    auto found = touches_.find(id);
    if (!stage || found == touches_.end()) return;
    Touch touch = found->second;
    // Removed before dispatching, so a listener that begins a new touch with the same id does not
    // have that entry erased here.
    touches_.erase(found);
    auto target = pointerTargetAt(*stage, x, y);
    sendTouch(target, TouchEvent::TOUCH_END, id, touch, x, y);
    if (touch.drivesPointer) up(x, y, PointerButton::Primary, mods);
    // The order is touchEnd, mouseUp and click, then the tap, and the leave last. An expired
    // starting node locks to null and cannot match.
    if (target && target == touch.began.lock()) sendTouch(target, TouchEvent::TOUCH_TAP, id, touch, x, y);
    if (touch.drivesPointer) leave(mods);
}

void InputRouter::reset() {
    // over_ and inside_ are kept, so the next move still sends the out events due to the old node.
    for (int b = 0; b < BUTTONS; ++b) down_[b] = false, pressed_[b].reset();
    touches_.clear();
    focus_.pointerReleased();
}

bool InputRouter::handCursor() const {
    if (!inside_) return false;
    // A screen taken away under a still pointer leaves no hand behind.
    const auto over = over_.lock();
    if (!over || !over->stage()) return false;
    // Ancestors count too: a label inside a sprite that shows the hand cursor gets the hand as
    // well.
    for (std::shared_ptr<DisplayObject> node = over; node; node = node->parent())
        if (auto* sprite = dynamic_cast<Sprite*>(node.get()); sprite && sprite->showsHandCursor()) return true;
    return false;
}

}  // namespace platform

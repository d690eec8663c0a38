#pragma once
// Pointer and touch routing on a stage: turns raw pointer and touch input
// into the display tree's events.
//
// Orders, for a node A under the pointer before and B after a move:
//   mouseOut (A), rollOut (A and each ancestor of A that does not hold B,
//   innermost first), rollOver (each ancestor of B that does not hold A,
//   outermost first, then B), mouseOver (B), then mouseMove (B).
// A press sends mouseDown to the node under the pointer; the release sends
// mouseUp to the node under it, then click when that is the pressed node,
// or releaseOutside to the pressed node when the release is outside it (on
// neither it nor anything inside it). Over/out, down/up, click, move and
// wheel events bubble; roll events do not.
// Touch: touchBegin / touchMove / touchEnd go to the node under the point,
// then touchTap when a point ends on the node it began on. The primary
// point also drives the pointer: after touchBegin the pointer moves there
// and presses, after touchEnd it releases and then leaves (a finger does not
// hover), so a tap is also a click.

#include <cstdint>
#include <map>
#include <memory>

#include "platform/input/Input.hpp"

namespace platform {

class DisplayObject;
class EventDispatcher;
class InputFocus;
class InteractiveObject;
class Stage;

class InputRouter {
public:
    InputRouter(Stage& stage, InputFocus& focus);

    void move(double x, double y, const KeyModifiers& mods);
    void down(double x, double y, PointerButton button, const KeyModifiers& mods);
    void up(double x, double y, PointerButton button, const KeyModifiers& mods);
    void wheel(double x, double y, int delta, const KeyModifiers& mods);
    void leave(const KeyModifiers& mods);

    void touchBegin(int64_t id, double x, double y, bool primary, bool drivesPointer, const KeyModifiers& mods);
    void touchMove(int64_t id, double x, double y, const KeyModifiers& mods);
    void touchEnd(int64_t id, double x, double y, const KeyModifiers& mods);

    // Forgets pressed buttons and touches without sending anything.
    void reset();

    double x() const { return x_; }
    double y() const { return y_; }
    bool inside() const { return inside_; }
    std::shared_ptr<InteractiveObject> over() const { return over_.lock(); }
    bool handCursor() const;

private:
    struct Touch {
        std::weak_ptr<InteractiveObject> began;
        bool primary = false;
        bool drivesPointer = false;
    };
    static constexpr int BUTTONS = 3;

    std::shared_ptr<InteractiveObject> locate(double x, double y);
    void updateOver(const std::shared_ptr<InteractiveObject>& target, const KeyModifiers& mods);
    void sendMouse(const std::shared_ptr<InteractiveObject>& to, const char* type, const KeyModifiers& mods,
                   const std::shared_ptr<InteractiveObject>& related = nullptr, int delta = 0,
                   bool bubbles = true);
    void sendTouch(const std::shared_ptr<InteractiveObject>& to, const char* type, int64_t id, const Touch& touch,
                   double x, double y);
    void finishPress(const std::shared_ptr<InteractiveObject>& target, int button, const KeyModifiers& mods);

    std::weak_ptr<Stage> stage_;
    InputFocus& focus_;
    double x_ = 0, y_ = 0;
    bool inside_ = false;
    std::weak_ptr<InteractiveObject> over_;
    std::weak_ptr<InteractiveObject> pressed_[BUTTONS];
    bool down_[BUTTONS] = {false, false, false};
    std::map<int64_t, Touch> touches_;
};

}  // namespace platform

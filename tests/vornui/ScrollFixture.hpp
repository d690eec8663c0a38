#pragma once
// A fixture for the scrolling controls: the control stage with its first
// frame already run, so each frame() is one motion step, and pointer
// gestures as the headless backend delivers them.

#include "ControlStage.hpp"

namespace vornui_testing {

class ScrollStage : public ControlStage {
protected:
    void openScrolling() {
        open(1136, 640);
        loop().advance(0);  // the loop's first frame, due at once
    }
    // One frame tick: a motion step, then the render pass.
    void frame() { pass(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) pass();
    }
    void press(double x, double y) {
        inject([x, y](platform::Input& in) {
            in.pointerMove(x, y);
            in.pointerDown(x, y);
        });
    }
    void moveTo(double x, double y) {
        inject([x, y](platform::Input& in) { in.pointerMove(x, y); });
    }
    void release(double x, double y) {
        inject([x, y](platform::Input& in) { in.pointerUp(x, y); });
    }
    void wheel(double x, double y, int delta) {
        inject([x, y, delta](platform::Input& in) { in.pointerWheel(x, y, delta); });
    }
};

}  // namespace vornui_testing

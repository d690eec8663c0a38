#pragma once
// Showing, hiding and exchanging views (usually whole screens) with animated
// effects: sliding across the stage, covering and uncovering, fading, and
// fading through black. Every animation is a tween of the platform; the
// fades through black share one black overlay.
//
// Parameter objects (switchView, addView, removeView) may hold:
//   x, y        (not 0 or absent) placed on the view before the animation
//   delay       seconds before every tween starts (when present)
//   duration    (not 0 or absent) seconds per tween, 0.5 by default;
//               switchView takes the key out of the caller's object
//   direction   "left", "right", "up", "down"; anything else counts as
//               "other" (as "up" for the views coming in, "down" going out)
// The fade helpers take the tween options object itself ("delay", "ease",
// "onComplete", "onCompleteParams") and write the target "alpha" into it.

#include <memory>
#include <string>

#include "platform/core/Containers.hpp"
#include "platform/display/DisplayObject.hpp"

namespace platform {
class Bitmap;
}

namespace ketrane::tween {

class AnimationCore {
public:
    AnimationCore() = delete;

    using View = std::shared_ptr<platform::DisplayObject>;
    using Params = std::shared_ptr<platform::Object>;

    static constexpr double DEFAULT_DURATION = 0.5;
    static constexpr double DEFAULT_FADE_DURATION = 0.4;

    // Exchanges oldView for newView in oldView's container; returns newView.
    static View switchView(const View& oldView, const View& newView, const std::string& effect = "move",
                           const Params& params = nullptr);
    static void addView(const std::shared_ptr<platform::DisplayObjectContainer>& container, const View& newView,
                        const std::string& effect = "move", const Params& params = nullptr);
    static void removeView(const View& view, const std::string& effect = "move", const Params& params = nullptr);

    static void fadeToBlack(const View& view, double duration = DEFAULT_FADE_DURATION, Params vars = nullptr);
    static void blackToTrans(const View& view, double duration = DEFAULT_FADE_DURATION, Params vars = nullptr);
    static void fadeFromBlack(const View& view, double duration = DEFAULT_FADE_DURATION, Params vars = nullptr);
    static void fadeIn(const View& view, double duration = DEFAULT_FADE_DURATION, Params vars = nullptr);
    static void fadeOut(const View& view, double duration = DEFAULT_FADE_DURATION, Params vars = nullptr);

    // Takes the view out of its container and forgets the switch in progress.
    static void removeViewComplete(const View& view);

    // The shared black overlay (a 100 × 100 black bitmap, stretched by each fade).
    static const std::shared_ptr<platform::Bitmap>& blackOverlay();
    // The views of the latest switchView until its completion step.
    static View newView() { return _newView.lock(); }
    static View oldView() { return _oldView.lock(); }

private:
    // Weak: a switch in progress never keeps a screen alive.
    static std::weak_ptr<platform::DisplayObject> _newView;
    static std::weak_ptr<platform::DisplayObject> _oldView;
};

}  // namespace ketrane::tween

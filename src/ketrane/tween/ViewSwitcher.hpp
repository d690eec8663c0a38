#pragma once
// One screen transition: brings a new view in, takes an old view out, or
// exchanges the two with an animated effect, and takes the old view out of
// the display tree when the transition is over.
//
// The static forms make a fresh switcher for each transition; the game
// changes screens only with the static switchView and its default effect:
// the new screen rises from below the stage while the old one leaves over
// the top, over 0.5 s with cubic in-out easing, and the old one is taken
// out at the end.
//
// Parameters (each taken whenever its key is present, also with 0 or null):
//   delay (0), duration (0.5), direction ("up"), onComplete,
//   onCompleteParams.
//
// A switcher keeps itself alive through its own pending removal, so a
// caller may drop the one a static form returns.

#include <memory>
#include <string>

#include "platform/core/Containers.hpp"
#include "platform/display/DisplayObject.hpp"

namespace ketrane::tween {

class ViewSwitcher : public std::enable_shared_from_this<ViewSwitcher> {
public:
    using View = std::shared_ptr<platform::DisplayObject>;
    using Params = std::shared_ptr<platform::Object>;
    using Container = std::shared_ptr<platform::DisplayObjectContainer>;

    static constexpr double DEFAULT_DURATION = 0.5;

    // The static forms: each makes a switcher, runs the member form of the
    // same name and returns the switcher. (C++ cannot overload a static and
    // a member function of one signature, so the member forms are named
    // startSwitch, startAdd and startRemove.)
    static std::shared_ptr<ViewSwitcher> addView(const Container& container, const View& newView,
                                                 const std::string& effect = "move", const Params& params = nullptr);
    static std::shared_ptr<ViewSwitcher> removeView(const View& view, const std::string& effect = "move",
                                                    const Params& params = nullptr);
    static std::shared_ptr<ViewSwitcher> switchView(const View& oldView, const View& newView,
                                                    const std::string& effect = "move", const Params& params = nullptr);

    // Exchanges the views; returns newView. A view this switcher still
    // holds starts no second transition.
    View startSwitch(const View& oldView, const View& newView, const std::string& effect = "move",
                     const Params& params = nullptr);
    void startAdd(const Container& container, const View& newView, const std::string& effect = "move",
                  const Params& params = nullptr);
    void startRemove(const View& view, const std::string& effect = "move", const Params& params = nullptr);
    // Stops every tween of both views and forgets them.
    void destroy();

    const View& newView() const { return _newView; }
    const View& oldView() const { return _oldView; }
    // Whether the end of a transition calls destroy.
    bool autoDestory = true;

private:
    struct Settings;
    Settings read(const Params& params) const;
    // Takes the old view of that moment out, (d + t0) seconds from now.
    void scheduleRemoval(double seconds);
    // Takes the old view out and, with autoDestory, forgets both; waits
    // for the views' last tween frames until the deadline (clock ms).
    void animFinish(double deadline);
    // How long the end may wait for tweens that are due but not yet stepped.
    static constexpr double LATE_TWEEN_GRACE_MS = 250;

    View _newView;
    View _oldView;
};

}  // namespace ketrane::tween

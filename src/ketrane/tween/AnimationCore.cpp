/*
 * Moves display objects in and out of view with named tween effects: one view replacing another, a
 * single view arriving or leaving, and plain fades. switchView(), addView() and removeView() check
 * the views, read the parameters into a Settings value and pick tweens by effect name; an unknown
 * name starts none. Apart from the effect "none", a leaving view stays in its container until a
 * tween's completion callback takes it out. Black fades share one overlay bitmap that moves to
 * whichever container needs it, so only one of them can be shown at a time.
 */
#include "ketrane/tween/AnimationCore.hpp"

#include <cmath>
#include <utility>
#include <vector>

#include "ketrane/tween/Slides.hpp"
#include "platform/display/Bitmap.hpp"
#include "platform/display/DisplayObjectContainer.hpp"
#include "platform/loop/Easing.hpp"
#include "platform/loop/Tween.hpp"
#include "platform/pixels/BitmapData.hpp"

namespace ketrane::tween {

using platform::Callback;
using platform::DisplayObject;
using platform::DisplayObjectContainer;
using platform::Tweens;
using platform::TweenVars;
using platform::Value;

// The two views of the latest switch, held weakly so that this record keeps neither alive.
std::weak_ptr<DisplayObject> AnimationCore::_newView;
std::weak_ptr<DisplayObject> AnimationCore::_oldView;

namespace {

using View = AnimationCore::View;
using Params = AnimationCore::Params;

// Zero and NaN count as not set. An x of 0 therefore leaves the view where it is, and a duration
// of 0 keeps the default.
bool isSetNumber(const Value& v) {
    if (v.isNullish()) return false;
    const double n = v.toNumber();
    return n != 0 && !std::isnan(n);
}

// The parameters in force for one call.
struct Settings {
    double duration = AnimationCore::DEFAULT_DURATION;
    double delay = 0;
    std::string direction;
    StageSize stage;
};

// Reads the parameter object and places the view at its x and y.
// Without a direction the tables' entry "other" applies: for every effect
// but covering and uncovering it is the default direction ("up" coming in,
// "down" going out); a cover with no direction comes up from below.
Settings readParams(const Params& params, const View& view) {
    // Runs before the tweens are created, so that a "from" tween, which ends at the view's current
    // position, ends at the x and y given here.
    Settings s;
    s.stage = stageSizeOf(view.get());
    if (!params) return s;
    if (const Value x = params->get("x"); isSetNumber(x)) view->setX(x.toNumber());
    if (const Value y = params->get("y"); isSetNumber(y)) view->setY(y.toNumber());
    // Tested by presence rather than with isSetNumber(), so an explicit 0 is taken as given.
    if (params->has("delay")) s.delay = params->get("delay").toNumber();
    if (const Value d = params->get("duration"); isSetNumber(d)) s.duration = d.toNumber();
    if (const Value dir = params->get("direction"); !dir.isNullish() && !dir.toString().empty())
        s.direction = dir.toString();
    return s;
}

TweenVars varsWith(std::vector<platform::TweenProperty> properties, double delay, Callback onComplete = {}) {
    TweenVars vars;
    vars.properties = std::move(properties);
    vars.delay = delay;
    vars.ease = platform::easing::cubicInOut;
    vars.onComplete = std::move(onComplete);
    return vars;
}

// A completion that takes the view out, unless it has died meanwhile.
Callback completionOf(const View& view) {
    std::weak_ptr<DisplayObject> weak = view;
    return Callback::lambda([weak] {
        if (auto v = weak.lock()) AnimationCore::removeViewComplete(v);
    });
}

void detach(const View& view) {
    if (auto parent = view ? view->parent() : nullptr) parent->removeChild(view);
}

// Swaps the two views' places when `lower` is above `upper`.
void putAbove(const View& upper, const View& lower) {
    // Siblings with a higher child index are drawn on top. With upper at 0 and lower at 3 the two
    // trade places, and the children between them keep theirs; views in different containers are
    // left alone.
    auto container = upper->parent();
    if (!container || container != lower->parent()) return;
    if (container->getChildIndex(upper) < container->getChildIndex(lower)) container->swapChildren(upper, lower);
}

// Puts the overlay on top of the view's container, over the view, with the
// given opacity; false when the view is in no container.
bool placeOverlay(const View& view, double alpha) {
    auto container = view->parent();
    if (!container) return false;
    const auto& overlay = AnimationCore::blackOverlay();
    // Adding the shared overlay takes it out of any container it was in before and makes it the
    // topmost child here.
    container->addChild(overlay);
    overlay->setX(view->x());
    overlay->setY(view->y());
    // The scale left by an earlier use is reset before the size is set, so that the width and
    // height have the last word.
    overlay->setScaleX(1);
    overlay->setScaleY(1);
    overlay->setWidth(view->width());
    overlay->setHeight(view->height());
    overlay->setAlpha(alpha);
    return true;
}

// The options object in typed form, with the target opacity written into it.
TweenVars fadeVars(Params& vars, double alpha) {
    if (!vars) vars = platform::makeObject();
    vars->set("alpha", alpha);
    return Tweens::varsOf(Value(vars));
}

Callback overlayRemoval() {
    return Callback::lambda([] { detach(AnimationCore::blackOverlay()); });
}

// The caller's parameters as tween options: its duration and placement
// keys are the effect's, not properties of the overlay.
Params optionsFrom(const Params& params) {
    auto options = platform::makeObject();
    if (!params) return options;
    // What remains, such as a delay or the caller's onComplete, is passed on to the overlay's
    // tween.
    for (const auto& [key, value] : params->entries())
        if (key != "duration" && key != "x" && key != "y" && key != "direction") options->set(key, value);
    return options;
}

// Darkens over the old view for half the duration, then lightens over the new one for the other
// half: a duration of 2 gives 1 and 1. The old view is on top at first, so the new one is not seen
// before the screen is black.
void fadeBlack(const View& oldView, const View& newView, const Settings& s, const Params& params) {
    putAbove(oldView, newView);
    std::weak_ptr<DisplayObject> weakOld = oldView, weakNew = newView;
    const double half = s.duration / 2;
    Params secondHalf = optionsFrom(params);
    auto first = platform::makeObject({{"onComplete", platform::makeFunction(Callback::lambda([=] {
                                            // The overlay is placed over the new view, fully
                                            // opaque, before the old view is taken out, so the
                                            // exchange happens out of sight. The old view goes
                                            // even if the new one has died.
                                            if (auto v = weakNew.lock()) AnimationCore::fadeFromBlack(v, half, secondHalf);
                                            detach(weakOld.lock());
                                        }))}});
    AnimationCore::fadeToBlack(oldView, half, first);
}

// Starts the tweens for one effect name. Where one view lies over the other, putAbove() sets the
// order first, and the completion that removes the old view hangs on the tween that ends last. An
// unknown name leaves both views as they are.
void startSwitch(const View& oldView, const View& newView, const std::string& effect, const Settings& s,
                 const Params& params) {
    const double d = s.duration, t0 = s.delay;
    if (effect == "none") {
        AnimationCore::removeViewComplete(oldView);
    } else if (effect == "move") {
        Tweens::from(newView, d, varsWith({slideOf(MOVE_IN, s.direction, s.stage)}, t0));
        Tweens::to(oldView, d, varsWith({slideOf(MOVE_OUT_UP, s.direction, s.stage)}, t0, completionOf(oldView)));
    } else if (effect == "cover") {
        putAbove(newView, oldView);
        // The old view stays still underneath and is removed only when the new one has fully
        // arrived.
        Tweens::from(newView, d, varsWith({slideOf(COVER_IN, s.direction, s.stage)}, t0, completionOf(oldView)));
    } else if (effect == "uncover") {
        putAbove(oldView, newView);
        Tweens::to(oldView, d, varsWith({slideOf(MOVE_OUT_DOWN, s.direction, s.stage)}, t0, completionOf(oldView)));
    } else if (effect == "fadeIn") {
        putAbove(newView, oldView);
        // Set at once rather than by the tween, so the new view does not show during a delay.
        newView->setAlpha(0);
        Tweens::to(newView, d, varsWith({{"alpha", 1}}, t0, completionOf(oldView)));
    } else if (effect == "fadeOut") {
        putAbove(oldView, newView);
        Tweens::to(oldView, d, varsWith({{"alpha", 0}}, t0, completionOf(oldView)));
    } else if (effect == "fadeOutIn") {
        putAbove(oldView, newView);
        newView->setAlpha(0);
        // The new view waits for the old one to fade. With a duration of 1 and a delay of 0.5 the
        // old view fades from 0.5 to 1.5 and the new one appears from 1.5 to 2.5, after which the
        // old view is removed.
        Tweens::to(newView, d, varsWith({{"alpha", 1}}, d + t0, completionOf(oldView)));
        Tweens::to(oldView, d, varsWith({{"alpha", 0}}, t0));
    } else if (effect == "fadeBlack") {
        fadeBlack(oldView, newView, s, params);
    }
}

}  // namespace

// Created on first use and kept for the life of the program: an opaque black square of 100 by 100
// that placeOverlay() stretches over a view.
const std::shared_ptr<platform::Bitmap>& AnimationCore::blackOverlay() {
    static const auto overlay =
        platform::make<platform::Bitmap>(std::make_shared<platform::BitmapData>(100, 100, false, 0xFF000000));
    return overlay;
}

// Takes the view out of its container, if it has one, and forgets the recorded pair.
void AnimationCore::removeViewComplete(const View& view) {
    detach(view);
    _newView.reset();
    _oldView.reset();
}

// Replaces oldView by newView in the old view's container. The new view is returned in every case,
// also when nothing could be switched because a view is null or the old one has no container.
View AnimationCore::switchView(const View& oldView, const View& newView, const std::string& effect,
                               const Params& params) {
    if (!oldView || !newView) return newView;
    auto container = oldView->parent();
    if (!container) return newView;
    _newView = newView;
    _oldView = oldView;
    // Inserting at the old view's index pushes that view up by one, so the new one starts directly
    // beneath it. A new view that already has a parent stays where it is.
    if (!newView->parent()) container->addChildAt(newView, container->getChildIndex(oldView));
    // The leaving view stops taking mouse input while it animates, and so do its children. Nothing
    // here turns this back on, so a view that is to be shown again needs it enabled by the caller.
    if (auto interactive = std::dynamic_pointer_cast<platform::InteractiveObject>(oldView)) {
        interactive->setMouseEnabled(false);
        if (auto c = std::dynamic_pointer_cast<DisplayObjectContainer>(oldView)) c->setMouseChildren(false);
    }
    const Settings settings = readParams(params, newView);
    // Taken out of the caller's object, so reusing it does not repeat the length.
    if (params && isSetNumber(params->get("duration"))) params->remove("duration");
    startSwitch(oldView, newView, effect, settings, params);
    return newView;
}

// The view is added on top before the effect is looked up, so an unknown effect simply shows it.
void AnimationCore::addView(const std::shared_ptr<DisplayObjectContainer>& container, const View& newView,
                            const std::string& effect, const Params& params) {
    if (!container || !newView) return;
    container->addChild(newView);
    const Settings s = readParams(params, newView);
    if (effect == "move") {
        Tweens::from(newView, s.duration, varsWith({slideOf(MOVE_IN, s.direction, s.stage)}, s.delay));
    } else if (effect == "fadeFromBlack" && placeOverlay(newView, 1)) {
        Tweens::to(blackOverlay(), s.duration, varsWith({{"alpha", 0}}, s.delay, overlayRemoval()));
    }
}

void AnimationCore::removeView(const View& view, const std::string& effect, const Params& params) {
    if (!view || !view->parent()) return;
    const Settings s = readParams(params, view);
    const double d = s.duration, t0 = s.delay;
    if (effect == "move") {
        Tweens::to(view, d, varsWith({slideOf(MOVE_OUT_DOWN, s.direction, s.stage)}, t0, completionOf(view)));
    } else if (effect == "fadeToBlack") {
        // The overlay starts transparent over the view. When it is opaque the view is removed, but
        // the overlay stays in the container.
        placeOverlay(view, 0);
        Tweens::to(blackOverlay(), d, varsWith({{"alpha", 1}}, t0, completionOf(view)));
    } else if (effect == "fadeToBlackOut") {
        placeOverlay(view, 0);
        // The view is removed at the darkest point and the overlay at the end. With a duration of
        // 2 and a delay of 0.5, it darkens from 0.5 to 1.5 and clears from 1.5 to 2.5.
        Tweens::to(blackOverlay(), d / 2, varsWith({{"alpha", 1}}, t0, completionOf(view)));
        Tweens::to(blackOverlay(), d / 2, varsWith({{"alpha", 0}}, t0 + d / 2, overlayRemoval()));
    } else if (effect == "none") {
        removeViewComplete(view);
    }
}

// Leaves the opaque overlay in the container afterwards, ready for a following fadeFromBlack(),
// which reuses the same bitmap.
void AnimationCore::fadeToBlack(const View& view, double duration, Params vars) {
    if (!view || !placeOverlay(view, 0)) return;
    Tweens::to(blackOverlay(), duration, fadeVars(vars, 1));
}

// Unlike fadeFromBlack(), this keeps the overlay in the container once it is transparent.
void AnimationCore::blackToTrans(const View& view, double duration, Params vars) {
    if (!view || !placeOverlay(view, 1)) return;
    Tweens::to(blackOverlay(), duration, fadeVars(vars, 0));
}

void AnimationCore::fadeFromBlack(const View& view, double duration, Params vars) {
    if (!view || !placeOverlay(view, 1)) return;
    // The caller's completion and its arguments are moved into a wrapper that removes the overlay
    // first. In that order the callback may start another overlay effect without having its
    // overlay taken away again.
    TweenVars tv = fadeVars(vars, 0);
    Callback then = std::move(tv.onComplete);
    std::vector<Value> args = std::move(tv.onCompleteParams);
    tv.onComplete = Callback::lambda([then, args] {
        detach(blackOverlay());
        if (then) then(args);
    });
    // The wrapper takes no arguments and has already captured the caller's, so none are left for
    // the tween to pass.
    tv.onCompleteParams.clear();
    Tweens::to(blackOverlay(), duration, std::move(tv));
}

// Starts from fully transparent whatever the view's opacity was, and at once, even if the options
// hold a delay.
void AnimationCore::fadeIn(const View& view, double duration, Params vars) {
    if (!view) return;
    view->setAlpha(0);
    Tweens::to(view, duration, fadeVars(vars, 1));
}

// Starts from the current opacity, and the view stays in its container when it is invisible.
void AnimationCore::fadeOut(const View& view, double duration, Params vars) {
    if (!view) return;
    Tweens::to(view, duration, fadeVars(vars, 0));
}

}  // namespace ketrane::tween

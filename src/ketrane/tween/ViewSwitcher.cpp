/*
 * Runs animated view transitions: each member form turns a parameter object into Settings, starts
 * tweens by slide or the AnimationCore fades, and leaves the clean-up to timers. startSwitch
 * combines startAdd and startRemove, or uses just one of them, after setting which view lies on
 * top. The timers capture a shared pointer to the switcher and work on its _oldView and _newView,
 * so clearing those two fields turns a pending timer into a no-op. A switch ends in animFinish,
 * which takes the old view out before destroy forgets it.
 */
#include "ketrane/tween/ViewSwitcher.hpp"

#include <utility>

#include "ketrane/tween/AnimationCore.hpp"
#include "ketrane/tween/Slides.hpp"
#include "platform/display/DisplayObjectContainer.hpp"
#include "platform/core/Callback.hpp"
#include "platform/core/Clock.hpp"
#include "platform/loop/Timer.hpp"
#include "platform/loop/Tween.hpp"

namespace ketrane::tween {

using platform::Callback;
using platform::Tweens;
using platform::Value;

// The parameters after defaults are filled in, times in seconds. An undefined onComplete or
// onCompleteParams means the caller gave none, and the key is then left out of the tween options.
struct ViewSwitcher::Settings {
    double duration = DEFAULT_DURATION;
    double delay = 0;
    std::string direction = "up";
    Value onComplete;
    Value onCompleteParams;

    // The tween options: the delay, cubic in-out easing and the completion.
    Params options() const {
        auto o = platform::makeObject({{"delay", delay}, {"ease", "cubicInOut"}});
        if (!onComplete.isUndefined()) o->set("onComplete", onComplete);
        if (!onCompleteParams.isUndefined()) o->set("onCompleteParams", onCompleteParams);
        return o;
    }
    // A parameter object for the member forms: delay, duration, easing.
    Params params() const {
        // The completion is left out on purpose: startSwitch adds it to one half only, so a switch
        // with two halves does not report its end twice.
        return platform::makeObject({{"delay", delay}, {"duration", duration}, {"ease", "cubicInOut"}});
    }
};

namespace {

void detach(const ViewSwitcher::View& view) {
    if (auto parent = view ? view->parent() : nullptr) parent->removeChild(view);
}

// Makes upper draw over lower by exchanging just their two places, so the other children keep
// theirs. Views in different containers, or an upper view without one, are left as they are.
void putAbove(const ViewSwitcher::View& upper, const ViewSwitcher::View& lower) {
    auto container = upper->parent();
    if (!container || container != lower->parent()) return;
    if (container->getChildIndex(upper) < container->getChildIndex(lower)) container->swapChildren(upper, lower);
}

// With from, the view starts at the far end of the slide and travels to where it stands now;
// otherwise it travels from there to the far end. On an 800 × 600 stage, "up" brings a view in
// from y = 600 with MOVE_IN and sends one out to y = -600 with MOVE_OUT_UP.
void slide(const ViewSwitcher::View& view, bool from, const SlideTable& table, double duration,
           const std::string& direction, const ViewSwitcher::Params& options) {
    platform::TweenVars vars = Tweens::varsOf(Value(options));
    vars.properties = {slideOf(table, direction, stageSizeOf(view.get()))};
    if (from) Tweens::from(view, duration, std::move(vars));
    else Tweens::to(view, duration, std::move(vars));
}

}  // namespace

ViewSwitcher::Settings ViewSwitcher::read(const Params& params) const {
    Settings s;
    if (!params) return s;
    if (params->has("delay")) s.delay = params->get("delay").toNumber();
    if (params->has("duration")) s.duration = params->get("duration").toNumber();
    if (params->has("direction")) s.direction = params->get("direction").toString();
    if (params->has("onComplete")) s.onComplete = params->get("onComplete");
    if (params->has("onCompleteParams")) s.onCompleteParams = params->get("onCompleteParams");
    return s;
}

// --- Static forms ------------------------------------------------------------------

std::shared_ptr<ViewSwitcher> ViewSwitcher::addView(const Container& container, const View& newView,
                                                    const std::string& effect, const Params& params) {
    // The switcher must be owned by a shared pointer, because the timed steps call
    // shared_from_this.
    auto switcher = std::make_shared<ViewSwitcher>();
    switcher->startAdd(container, newView, effect, params);
    return switcher;
}

std::shared_ptr<ViewSwitcher> ViewSwitcher::removeView(const View& view, const std::string& effect,
                                                       const Params& params) {
    auto switcher = std::make_shared<ViewSwitcher>();
    switcher->startRemove(view, effect, params);
    return switcher;
}

std::shared_ptr<ViewSwitcher> ViewSwitcher::switchView(const View& oldView, const View& newView,
                                                       const std::string& effect, const Params& params) {
    auto switcher = std::make_shared<ViewSwitcher>();
    switcher->startSwitch(oldView, newView, effect, params);
    return switcher;
}

// --- Member forms ------------------------------------------------------------------

void ViewSwitcher::startAdd(const Container& container, const View& newView, const std::string& effect,
                            const Params& params) {
    if (!container || !newView) return;
    // This comes before the effect because slide measures the stage through the view, and a view
    // off the stage gives 0 × 0. With an effect not listed below, the view is simply added.
    if (newView->parent() != container) container->addChild(newView);
    const Settings s = read(params);
    if (effect == "move") slide(newView, true, MOVE_IN, s.duration, s.direction, s.options());
    else if (effect == "fadeFromBlack") AnimationCore::fadeFromBlack(newView, s.duration, s.options());
    else if (effect == "fadeIn") AnimationCore::fadeIn(newView, s.duration, s.options());
    _newView = newView;
}

void ViewSwitcher::startRemove(const View& view, const std::string& effect, const Params& params) {
    if (!view) return;
    _oldView = view;
    const Settings s = read(params);
    const double d = s.duration;
    if (effect == "move") {
        slide(view, false, MOVE_OUT_UP, d, s.direction, s.options());
    } else if (effect == "fadeOut") {
        AnimationCore::fadeOut(view, d, s.options());
    } else if (effect == "fadeToBlack") {
        AnimationCore::fadeToBlack(view, d, s.options());
    } else if (effect == "fadeToBlackOut") {
        // A fresh object for each call, as the fade helpers write their target alpha into it. Only
        // fadeOut receives the caller's completion.
        auto plain = [&] { return platform::makeObject({{"delay", s.delay}, {"ease", "cubicInOut"}}); };
        AnimationCore::fadeToBlack(view, d / 2, plain());
        AnimationCore::blackToTrans(view, d / 2, plain());
        AnimationCore::fadeOut(view, d / 2, s.options());
    } else {
        return;  // nothing starts, and the view stays
    }
    scheduleRemoval(d + s.delay);
}

ViewSwitcher::View ViewSwitcher::startSwitch(const View& oldView, const View& newView, const std::string& effect,
                                             const Params& params) {
    if (!oldView || !newView) return newView;
    // Both arguments are non-null here, so a switcher that holds no views never matches.
    if (newView == _newView || oldView == _oldView) return newView;
    auto container = oldView->parent();
    if (!container) return newView;
    // Taking the old view's index puts the new one directly beneath it: with the old view at 2,
    // the new one gets 2 and the old one moves to 3.
    if (!newView->parent()) container->addChildAt(newView, container->getChildIndex(oldView));
    _newView = newView;
    _oldView = oldView;

    const Settings s = read(params);
    // Two separate objects, since the halves may need different delays, durations and completions.
    Params in = s.params(), out = s.params();
    auto withCompletion = [&](const Params& p) {
        if (!s.onComplete.isUndefined()) p->set("onComplete", s.onComplete);
        if (!s.onCompleteParams.isUndefined()) p->set("onCompleteParams", s.onCompleteParams);
    };
    if (effect == "move") {
        in->set("direction", s.direction);
        out->set("direction", s.direction);
        withCompletion(out);
        startAdd(container, newView, "move", in);
        startRemove(oldView, "move", out);
    } else if (effect == "cover") {
        putAbove(newView, oldView);
        // The caller's own params go through, so startAdd reads direction and completion from
        // them. No removal is scheduled here; the old view stays underneath until animFinish.
        startAdd(container, newView, "move", params);
    } else if (effect == "uncover") {
        putAbove(oldView, newView);
        startRemove(oldView, "move", params);
    } else if (effect == "fadeIn") {
        putAbove(newView, oldView);
        withCompletion(in);
        startAdd(container, newView, "fadeIn", in);
    } else if (effect == "fadeOut") {
        putAbove(oldView, newView);
        withCompletion(out);
        startRemove(oldView, "fadeOut", out);
    } else if (effect == "fadeBlack") {
        putAbove(oldView, newView);
        // The new view waits for the old one's half: with duration 0.5 and delay 0.1, the old view
        // fades from 0.1 s to 0.35 s, and the new one starts at 0.35 s.
        in->set("delay", s.duration / 2 + s.delay);
        withCompletion(in);
        out->set("duration", s.duration / 2);
        startAdd(container, newView, "fadeFromBlack", in);
        startRemove(oldView, "fadeToBlack", out);
    }
    // The end comes on a timer that holds the switcher: nobody else need keep it.
    auto self = shared_from_this();
    const double endMs = (s.duration + s.delay) * 1000;
    // Fixed once and handed on through each retry, so waiting cannot extend it. Duration 0.5 and
    // delay 0.1 give a first check after 600 ms and a deadline at 850 ms.
    const double deadline = platform::milliseconds() + endMs + LATE_TWEEN_GRACE_MS;
    platform::setTimeout(Callback::lambda([self, deadline] { self->animFinish(deadline); }), endMs);
    return newView;
}

void ViewSwitcher::scheduleRemoval(double seconds) {
    auto self = shared_from_this();
    // _oldView is read when the timer fires, not now; after destroy it is empty and detach does
    // nothing.
    platform::setTimeout(Callback::lambda([self] { detach(self->_oldView); }), seconds * 1000);
}

void ViewSwitcher::animFinish(double deadline) {
    // The timer may come just before the frame that ends the tweens; the
    // end waits for that frame, so no slide stops short of its place and
    // every onComplete runs.
    const bool tweening = (_oldView && Tweens::isTweening(_oldView)) || (_newView && Tweens::isTweening(_newView));
    if (tweening && platform::milliseconds() < deadline) {
        auto self = shared_from_this();
        platform::setTimeout(Callback::lambda([self, deadline] { self->animFinish(deadline); }), 1);
        return;
    }
    // Must precede destroy, which clears _oldView without taking the view out of its container.
    // With autoDestory off, both views stay held, and startSwitch refuses them until destroy is
    // called.
    detach(_oldView);
    if (autoDestory) destroy();
}

void ViewSwitcher::destroy() {
    if (_oldView) Tweens::killTweensOf(_oldView);
    if (_newView) Tweens::killTweensOf(_newView);
    _oldView.reset();
    _newView.reset();
}

}  // namespace ketrane::tween

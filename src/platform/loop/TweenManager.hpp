#pragma once
// The tweens of one runtime (see Runtime); Tweens is its facade.
//
// Steps every tween once per frame. It listens to the broadcast frame tick
// through a private node that is on no stage: the broadcast reaches it once
// per frame of whichever loop runs, with no stage to know (a poller would
// run once per turn of the loop, which is more often than once per frame).
// It listens only while some tween has not ended, so an idle facility costs
// the frame nothing.

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/core/Callback.hpp"
#include "platform/display/DisplayObject.hpp"
#include "platform/loop/Tween.hpp"

namespace platform {

class TweenManager {
public:
    // Made by its runtime while that one is current, so its ticker joins
    // that runtime's live objects.
    TweenManager();
    // The current runtime's.
    static TweenManager& current();

    void add(const std::shared_ptr<Tween>& tween);
    // Forgets every tween; false when there was none. As TimerQueue::dropAll.
    bool dropAll();
    template <class Pred>
    void killIf(Pred pred) {
        for (const auto& tween : tweens_)
            if (pred(*tween)) tween->kill();
        prune();
    }
    template <class Pred>
    size_t countIf(Pred pred) const {
        return static_cast<size_t>(
            std::count_if(tweens_.begin(), tweens_.end(), [&](const auto& t) { return t->active() && pred(*t); }));
    }

private:
    // The clock's time of the next tween start or end, infinity for none:
    // its ticks in between only set values from the clock (SkippableTicks).
    double nextDue() const;
    void step();
    void startDriving(Tween& tween);
    void takeOver(const Tween& driver);
    template <class F>
    void guardedStep(Tween& tween, F action);
    void prune();
    void listen(bool on);

    std::shared_ptr<DisplayObject> ticker_;
    Callback onFrame_;
    bool listening_ = false;
    std::vector<std::shared_ptr<Tween>> tweens_;  // in the order they were made
};

}  // namespace platform

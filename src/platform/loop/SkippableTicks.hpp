#pragma once
// Frame-tick listeners whose ticks may wait while nothing shows them.
//
// A listener of "enterFrame" whose ticks only move what it draws and keep
// its own state (an update loop of the field, the tweens) can be listed
// here by the node it listens on. While every listener of the tick is
// listed and the frames change nothing that can be seen (all of it under an
// opaque cover), the main loop sleeps instead of waking for each frame;
// when it wakes it first replays the ticks it held back, each with the
// clock at that tick's time, so the listeners' state is what running every
// frame would have made it. A listener gives the time of its next tick that
// must not wait (a tween that starts or ends calls out), and the loop wakes
// for that tick.
//
// The ticker is held weakly: a listed node that dies drops out. A service
// of the runtime (Runtime::service<SkippableTicks>()).

#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace platform {

class DisplayObject;

class SkippableTicks {
public:
    // The current runtime's.
    static SkippableTicks& current();

    // Lists the node whose "enterFrame" listeners may wait; `nextDue` gives
    // the clock's time of its next tick that must run on time (infinity for
    // none). Listing a node again replaces its `nextDue`.
    void add(const std::shared_ptr<DisplayObject>& ticker, std::function<double()> nextDue = {});
    void remove(const DisplayObject& ticker);
    bool contains(const DisplayObject& ticker) const;
    // The earliest tick that must run on time; infinity for none.
    double nextDue() const;

    static constexpr double NEVER = std::numeric_limits<double>::infinity();

private:
    struct Entry {
        std::weak_ptr<DisplayObject> ticker;
        const DisplayObject* node;
        std::function<double()> nextDue;
    };
    std::vector<Entry> entries_;
};

}  // namespace platform

#pragma once
// Tweens: numeric properties of one object animated over a duration.
//
//   Tweens::to(node, 0.5, {.properties = {{"y", 0}}, .ease = easing::cubicInOut});
//   Tweens::from(node, 0.5, {.properties = {{"alpha", 0}}, .delay = 0.2});
//   Tweens::to(Value(node), 0.5, Value(makeObject({{"x", 100}, {"onComplete", fn}})));
//
// Any reflected number property that can be written is tweened by name
// (x, y, alpha of display objects, a point's x and y, an open instance's
// number entries). A tween "to" animates from the values the object has
// when the tween starts (after its delay) to the given ones; a tween "from"
// sets the given values at once, also while it waits for its delay, and
// animates back to the values the object had when the tween was made.
// Durations and delays are in seconds; a negative or NaN one counts as 0.
// An object is held weakly: a tween whose object has died ends silently.
//
// Timing: tweens step once per frame, on the frame tick of the main loop,
// against the runtime's clock (milliseconds(), virtual on the headless
// backend). Progress is computed from the clock, not counted in frames, so
// a slow frame does not slow the tween. A tween that ends sets the exact
// end values first and then calls onComplete with onCompleteParams; even a
// tween of 0 seconds ends on a frame tick, never inside to() or from().
//
// Overlapping tweens of one property: the tween that started last drives
// it. When a tween starts driving its properties (a tween to: when its
// delay is over; a tween from: at once, as it sets its start values then),
// every other tween of the same object gives up the properties they share
// and keeps the others. A tween left with no property ends there, without
// onComplete. A tween still waiting for its delay gives up nothing until it
// starts itself, so a fade out queued behind a running fade in takes over
// only when its turn comes.
//
// Killing (kill, killTweensOf, killAll) leaves the values where they are
// and calls no onComplete. Everything runs on the one thread of the loop;
// onComplete may start and kill tweens, those of its own object included.
// An error raised by a setter, a curve or an onComplete during a frame is
// reported on stderr and ends that tween only. A tween of no property is a
// timed call: its onComplete runs after the delay and the duration.

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Callback.hpp"
#include "platform/loop/Easing.hpp"
#include "platform/core/Reflection.hpp"
#include "platform/core/Value.hpp"

namespace platform {

struct TweenProperty {
    std::string name{};
    double value = 0;
};

// The options of a tween in typed form.
struct TweenVars {
    // The properties and their target ("to") or start ("from") values. A
    // name given twice takes the later value.
    // (Every member has an initializer, so designated initializers may
    // leave any out.)
    std::vector<TweenProperty> properties{};
    double delay = 0;                      // seconds
    std::function<double(double)> ease{};  // empty: easing::DEFAULT
    Callback onComplete{};
    std::vector<Value> onCompleteParams{};
};

class TweenManager;

class Tween {
public:
    enum class Direction { To, From };
    // Only the facility makes tweens, so every tween is one it steps.
    class Passkey {
        friend class Tweens;
        Passkey() = default;
    };

    // Checks the properties and reads their values (see Tweens).
    Tween(Passkey, const std::shared_ptr<Reflected>& target, Direction direction, double seconds, TweenVars vars);
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // The object, or null once it has died.
    std::shared_ptr<Reflected> target() const { return target_.lock(); }
    bool isTargetOf(const Reflected* object) const;
    // Neither ended nor killed.
    bool active() const { return state_ != State::Done; }
    // The names of the properties it still drives or will drive.
    std::vector<std::string> properties() const;
    // Ends it where it is, without onComplete.
    void kill() { state_ = State::Done; }

private:
    friend class TweenManager;
    enum class State { Waiting, Running, Done };
    struct Track {
        std::string name;
        double start = 0;
        double end = 0;
    };

    bool waiting() const { return state_ == State::Waiting; }
    bool running() const { return state_ == State::Running; }
    // Drives its properties now: running, or a "from" set and waiting.
    bool holdsProperties() const;
    double startsAt() const { return startAt_; }

    // The start of the animation: a "to" reads its start values.
    void begin();
    // Sets the values for the clock's time `now`; ends the tween when due.
    void advance(double now);
    // Gives up the properties that `other` drives; true when none is left.
    bool yieldTo(const Tween& other);
    // Writes start + (end - start) * eased, or one end exactly.
    void setEased(const std::shared_ptr<Reflected>& object, double eased);
    void setValues(const std::shared_ptr<Reflected>& object, double Track::*which);
    void finish();

    std::weak_ptr<Reflected> target_;
    Direction direction_;
    State state_ = State::Waiting;
    std::vector<Track> tracks_;
    double startAt_ = 0;      // clock milliseconds
    double durationMs_ = 0;
    std::function<double(double)> ease_;
    Callback onComplete_;
    std::vector<Value> onCompleteParams_;
};

// The facility: starts, finds and kills tweens. Each call checks every
// property first: a name the object does not have, or a read-only one,
// raises ReferenceError; a property that holds no number TypeError; a null
// object ArgumentError.
class Tweens {
public:
    template <class T>
        requires std::derived_from<T, Reflected>
    static std::shared_ptr<Tween> to(const std::shared_ptr<T>& target, double seconds, TweenVars vars) {
        return start(target, Tween::Direction::To, seconds, std::move(vars));
    }
    template <class T>
        requires std::derived_from<T, Reflected>
    static std::shared_ptr<Tween> from(const std::shared_ptr<T>& target, double seconds, TweenVars vars) {
        return start(target, Tween::Direction::From, seconds, std::move(vars));
    }

    // The dynamic forms: the object is an instance, the options a plain
    // object (or null) read by varsOf.
    static std::shared_ptr<Tween> to(const Value& target, double seconds, const Value& vars);
    static std::shared_ptr<Tween> from(const Value& target, double seconds, const Value& vars);

    // Reads an options object: "delay" (seconds), "ease" (a curve's name as
    // easing::byName takes it, or a function of the progress 0..1),
    // "onComplete" (a function), "onCompleteParams" (an array of its
    // arguments); every other entry that holds a number is a property to
    // tween. Entries of other kinds are not tweened, so a caller may pass an
    // options object that carries its own keys (a direction, a flag).
    // Raises TypeError for options of the wrong kind and ArgumentError for
    // an unknown curve name.
    static TweenVars varsOf(const Value& vars);

    // Kills every tween of the object, waiting or running.
    template <class T>
        requires std::derived_from<T, Reflected>
    static void killTweensOf(const std::shared_ptr<T>& target) {
        killTweensOf(static_cast<const Reflected*>(target.get()));
    }
    static void killTweensOf(const Value& target);
    static void killTweensOf(const Reflected* target);
    // Whether the object has a tween that has not ended.
    static bool isTweening(const std::shared_ptr<Reflected>& target);
    // Tweens that have not ended, of every object.
    static size_t count();
    // Kills every tween (a test's fresh start).
    static void killAll();

private:
    static std::shared_ptr<Tween> start(const std::shared_ptr<Reflected>& target, Tween::Direction direction,
                                        double seconds, TweenVars vars);
};

}  // namespace platform

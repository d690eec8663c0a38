/*
 * Moves numeric properties of objects between two values over time. Tweens turns script values
 * into a TweenVars, builds a Tween and hands it to the TweenManager, which listens for frames on
 * its own ticker node while it holds tweens and steps them from there. A tween waits for its start
 * time, runs, and is done at its end or when its target has died. When tweens of one object share
 * a property, the one that starts driving it last takes it from the others.
 */
#include "platform/loop/Tween.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "platform/core/Clock.hpp"
#include "platform/core/Containers.hpp"
#include "platform/display/DisplayObject.hpp"
#include "platform/core/Runtime.hpp"
#include "platform/loop/SkippableTicks.hpp"
#include "platform/loop/TweenManager.hpp"
#include "platform/core/ErrorBoundary.hpp"
#include "platform/core/Errors.hpp"
#include "platform/core/Event.hpp"

namespace platform {

namespace {

// Seconds as milliseconds; a negative or NaN time counts as none.
double toMilliseconds(double seconds) { return std::isnan(seconds) || seconds < 0 ? 0 : seconds * 1000; }

// The number a property holds now, after checking it can be tweened.
double tweenableNumber(const std::shared_ptr<Reflected>& object, const std::string& name) {
    const Value target(object);
    const std::string& className = object->classRecord().qualifiedName();
    if (!hasProperty(target, name)) throw ReferenceError("cannot tween " + name + ": " + className + " has no such property");
    // A property that hasProperty knows but the class has no record of passes the read-only check.
    const PropertyRecord* record = object->classRecord().findProperty(name);
    if (record && !record->writable())
        throw ReferenceError("cannot tween " + name + ": it is read-only on " + className);
    const Value current = getProperty(target, name);
    if (!current.isNumber()) throw TypeError("cannot tween " + name + " of " + className + ": it holds no number");
    return current.asNumber();
}

}  // namespace

// --- One tween ------------------------------------------------------------------

Tween::Tween(Passkey, const std::shared_ptr<Reflected>& target, Direction direction, double seconds, TweenVars vars)
    : target_(target),
      direction_(direction),
      durationMs_(toMilliseconds(seconds)),
      ease_(vars.ease ? std::move(vars.ease) : std::function<double(double)>(easing::DEFAULT)),
      onComplete_(std::move(vars.onComplete)),
      onCompleteParams_(std::move(vars.onCompleteParams)) {
    if (!target) throw ArgumentError("a tween needs an object");
    // The start is a time on the clock: a delay of 0.5 seconds at clock time 2000 gives 2500.
    startAt_ = milliseconds() + toMilliseconds(vars.delay);
    for (const auto& property : vars.properties) {
        // This raises while the tween is still being made and nothing has been set, so one bad
        // name leaves the whole object as it was.
        const double current = tweenableNumber(target, property.name);
        // With x at 10 and an option of 50, To runs from 10 to 50 and From runs from 50 back to
        // 10. The start of a To tween is provisional, as begin reads it again.
        Track track = direction == Direction::To ? Track{property.name, current, property.value}
                                                 : Track{property.name, property.value, current};
        // A name given twice keeps one track, with the later value, so two tracks never write the
        // same property.
        auto same = std::find_if(tracks_.begin(), tracks_.end(), [&](const Track& t) { return t.name == track.name; });
        if (same != tracks_.end()) *same = std::move(track);
        else tracks_.push_back(std::move(track));
    }
}

// Without the null test, a tween whose target has died would match a null object.
bool Tween::isTargetOf(const Reflected* object) const { return object && target_.lock().get() == object; }

std::vector<std::string> Tween::properties() const {
    std::vector<std::string> names;
    if (!active()) return names;
    for (const auto& track : tracks_) names.push_back(track.name);
    return names;
}

// A waiting From tween counts because TweenManager::add has already put its start values on the
// object. A waiting To tween has changed nothing yet.
bool Tween::holdsProperties() const { return running() || (waiting() && direction_ == Direction::From); }

void Tween::begin() {
    auto object = target_.lock();
    if (!object) {
        state_ = State::Done;
        return;
    }
    // The property may have moved during the delay: made when x was 10 and begun when x is 30, the
    // tween starts from 30. A From tween keeps the start it was given.
    if (direction_ == Direction::To)
        for (auto& track : tracks_) track.start = getProperty(Value(object), track.name).toNumber();
    state_ = State::Running;
}

void Tween::advance(double now) {
    auto object = target_.lock();
    if (!object) {
        state_ = State::Done;
        return;
    }
    const double elapsed = now - startAt_;
    // A duration of 0 ends here as soon as the start time is reached, before the division below.
    // Otherwise a tween of 2000 ms that started at 1000 hands its ease 0.25 at clock time 1500.
    if (elapsed >= durationMs_) {
        finish();
        return;
    }
    setEased(object, ease_(std::max(0.0, elapsed / durationMs_)));
}

// Gives up the tracks that the other tween also has, and tells whether that took the last one, on
// which takeOver kills this tween. One that moves x and alpha and yields x goes on with alpha.
bool Tween::yieldTo(const Tween& other) {
    const size_t before = tracks_.size();
    std::erase_if(tracks_, [&](const Track& mine) {
        return std::any_of(other.tracks_.begin(), other.tracks_.end(),
                           [&](const Track& theirs) { return theirs.name == mine.name; });
    });
    // A tween that never had a property (a timed call) keeps its call.
    return before > 0 && tracks_.empty();
}

// The eased value is not clamped, so a curve may overshoot: from 0 to 100, an eased 1.1 sets 110.
void Tween::setEased(const std::shared_ptr<Reflected>& object, double eased) {
    const Value target(object);
    for (const auto& track : tracks_) setProperty(target, track.name, Value(track.start + (track.end - track.start) * eased));
}

void Tween::setValues(const std::shared_ptr<Reflected>& object, double Track::*which) {
    const Value target(object);
    for (const auto& track : tracks_) setProperty(target, track.name, Value(track.*which));
}

void Tween::finish() {
    auto object = target_.lock();
    // Done is set before the setters and onComplete run, so a tween that onComplete starts on the
    // same properties finds nothing here to take over. With the target dead, onComplete is not
    // called.
    state_ = State::Done;
    if (!object) return;
    // The exact end values: start + (end - start) * 1 can miss end by a bit.
    setValues(object, &Track::end);
    onComplete_(onCompleteParams_);
}

// --- The tweens of the runtime -------------------------------------------------

TweenManager::TweenManager()
    : ticker_(make<DisplayObject>()), onFrame_(Callback::lambda(ticker_, 1, [this]() { step(); })) {
    Runtime::current().dropOnTeardown([this] { return dropAll(); });
    SkippableTicks::current().add(ticker_, [this] { return nextDue(); });
}

TweenManager& TweenManager::current() { return Runtime::current().service<TweenManager>(); }

void TweenManager::add(const std::shared_ptr<Tween>& tween) {
    if (tween->direction_ == Tween::Direction::From) {
        // Raises before the tween is kept, so a failing setter leaves no tween.
        if (auto object = tween->target()) tween->setValues(object, &Tween::Track::start);
        tweens_.push_back(tween);
        // The start values are already on the object, even if a delay follows. A running tween of
        // the same property would write over them at the next frame if it kept its track.
        takeOver(*tween);
    } else {
        tweens_.push_back(tween);
    }
    // This begins the tween but does not advance it, so even one with a duration of 0 ends, and
    // calls onComplete, in a later step and not inside add.
    if (tween->startsAt() <= platform::milliseconds()) startDriving(*tween);
    listen(true);
}

// Ends due tweens before starting waiting ones, so that a tween queued to
// begin where another ends reads that one's end values, not those of the
// frame before.
void TweenManager::step() {
    const double now = platform::milliseconds();
    // Setters and callbacks may add or drop tweens, which would upset a loop over tweens_ itself.
    // The copy also keeps each tween alive through the step; those added meanwhile get their first
    // advance in the next one.
    const auto snapshot = tweens_;
    for (const auto& tween : snapshot)
        if (tween->running()) guardedStep(*tween, [&] { tween->advance(now); });
    for (const auto& tween : snapshot) {
        if (!tween->waiting() || tween->startsAt() > now) continue;
        guardedStep(*tween, [&] {
            startDriving(*tween);
            // The tween catches up in the frame that starts it: due at 1000 and begun at 1010, it
            // is already 10 ms along. It is not running if begin found its target dead.
            if (tween->running()) tween->advance(now);
        });
    }
    prune();
}

void TweenManager::startDriving(Tween& tween) {
    tween.begin();
    if (tween.running()) takeOver(tween);
}

// Takes the driver's properties away from the other tweens that hold them on the same object.
// Waiting To tweens keep their tracks and do their own taking over once they begin.
void TweenManager::takeOver(const Tween& driver) {
    const auto object = driver.target();
    for (const auto& other : tweens_) {
        if (other.get() == &driver || !other->holdsProperties() || !other->isTargetOf(object.get())) continue;
        if (other->yieldTo(driver)) other->kill();
    }
}

// One failing setter or onComplete must not cost the other tweens their
// frame; the failing tween ends.
template <class F>
void TweenManager::guardedStep(Tween& tween, F action) {
    // The reference keeps the target alive through the action, even if a setter or onComplete lets
    // go of it elsewhere.
    const auto object = tween.target();
    const std::string who = "tween of " + (object ? object->classRecord().qualifiedName() : std::string("a dead object"));
    if (!platform::guarded(who, action)) tween.kill();
}

bool TweenManager::dropAll() {
    if (tweens_.empty()) return false;
    auto tweens = std::move(tweens_);
    tweens_.clear();
    // Listening ends before the dropped tweens die at the return. If a destructor then adds a
    // tween, add turns listening on again, and nothing afterwards turns it off.
    listen(false);
    return true;
}

void TweenManager::prune() {
    std::erase_if(tweens_, [](const auto& tween) { return !tween->active(); });
    listen(!tweens_.empty());
}

// Only starts and ends must be on time: a tween waiting for 1000 that lasts 500 ms gives 1000, and
// once it runs, 1500.
double TweenManager::nextDue() const {
    double due = SkippableTicks::NEVER;
    for (const auto& tween : tweens_) {
        if (tween->waiting()) due = std::min(due, tween->startsAt());
        else if (tween->running()) due = std::min(due, tween->startsAt() + tween->durationMs_);
    }
    return due;
}

void TweenManager::listen(bool on) {
    // prune calls this after every step, so an unchanged state returns without touching the
    // listeners.
    if (on == listening_) return;
    if (on) ticker_->addEventListener(Event::ENTER_FRAME, onFrame_);
    else ticker_->removeEventListener(Event::ENTER_FRAME, onFrame_);
    listening_ = on;
}

// --- The facade -----------------------------------------------------------------

namespace {

std::shared_ptr<Reflected> instanceOf(const Value& target) {
    if (target.isNullish()) throw ArgumentError("a tween needs an object");
    if (!target.isInstance()) throw TypeError("cannot tween " + target.toString() + ": it is no reflected instance");
    return target.asInstance();
}

std::function<double(double)> easeOf(const Value& value) {
    // An empty function makes the Tween constructor fall back to easing::DEFAULT.
    if (value.isNullish()) return {};
    if (value.isText()) {
        if (auto curve = easing::byName(value.asText())) return curve;
        throw ArgumentError("unknown easing \"" + value.asText() + "\"");
    }
    if (value.isFunction())
        return [function = value.asFunction()](double t) {
            const Value progress(t);
            return function->call(std::span<const Value>(&progress, 1)).toNumber();
        };
    throw TypeError("a tween's ease must be a curve's name or a function");
}

Callback callbackOf(const Value& value) {
    if (value.isNullish()) return {};
    if (!value.isFunction()) throw TypeError("a tween's onComplete must be a function");
    return value.asFunction()->callback();
}

std::vector<Value> argumentsOf(const Value& value) {
    if (value.isNullish()) return {};
    if (!value.isArray()) throw TypeError("a tween's onCompleteParams must be an array");
    return value.asArray()->items();
}

// The four option names come first, so a property called "delay" or "ease" cannot be tweened
// through these options. A value under another key that is not a number is ignored without an
// error.
void readOption(TweenVars& vars, const std::string& key, const Value& value) {
    if (key == "delay") vars.delay = value.toNumber();
    else if (key == "ease") vars.ease = easeOf(value);
    else if (key == "onComplete") vars.onComplete = callbackOf(value);
    else if (key == "onCompleteParams") vars.onCompleteParams = argumentsOf(value);
    else if (value.isNumber()) vars.properties.push_back({key, value.asNumber()});
}

}  // namespace

// The manager keeps its own reference, so the tween runs on even if the caller drops the result.
std::shared_ptr<Tween> Tweens::start(const std::shared_ptr<Reflected>& target, Tween::Direction direction,
                                     double seconds, TweenVars vars) {
    auto tween = std::make_shared<Tween>(Tween::Passkey{}, target, direction, seconds, std::move(vars));
    TweenManager::current().add(tween);
    return tween;
}

std::shared_ptr<Tween> Tweens::to(const Value& target, double seconds, const Value& vars) {
    return start(instanceOf(target), Tween::Direction::To, seconds, varsOf(vars));
}

std::shared_ptr<Tween> Tweens::from(const Value& target, double seconds, const Value& vars) {
    return start(instanceOf(target), Tween::Direction::From, seconds, varsOf(vars));
}

TweenVars Tweens::varsOf(const Value& vars) {
    TweenVars result;
    if (vars.isNullish()) return result;
    if (!vars.isObject()) throw TypeError("tween options must be a plain object");
    for (const auto& [key, value] : vars.asObject()->entries()) readOption(result, key, value);
    return result;
}

// A target that is no instance is ignored here, where starting a tween on it raises.
void Tweens::killTweensOf(const Value& target) {
    if (target.isInstance()) killTweensOf(target.asInstance().get());
}

// The pointer is only compared with the tweens' targets, not followed.
void Tweens::killTweensOf(const Reflected* target) {
    if (!target) return;
    TweenManager::current().killIf([target](const Tween& tween) { return tween.isTargetOf(target); });
}

bool Tweens::isTweening(const std::shared_ptr<Reflected>& target) {
    const Reflected* object = target.get();
    return object && TweenManager::current().countIf([object](const Tween& t) { return t.isTargetOf(object); }) > 0;
}

size_t Tweens::count() {
    return TweenManager::current().countIf([](const Tween&) { return true; });
}

void Tweens::killAll() {
    TweenManager::current().killIf([](const Tween&) { return true; });
}

}  // namespace platform

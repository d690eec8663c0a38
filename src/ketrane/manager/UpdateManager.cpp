/*
 * Drives a set of functions from the frame event of a display object. Construction ends in
 * afterConstruct, which calls init and, if asked, start; from then on onEnterFrame runs on each
 * frame event until pause, clear or destroy removes the listener. Subscribing and unsubscribing
 * both build the handler anew through tickHandler, so they rely on equal callbacks for the same
 * manager and method.
 */
#include "ketrane/manager/UpdateManager.hpp"

#include <utility>
#include <vector>

#include "platform/core/Clock.hpp"
#include "platform/core/ErrorBoundary.hpp"
#include "platform/core/Event.hpp"
#include "platform/loop/SkippableTicks.hpp"

namespace ketrane::manager {

const platform::ClassRecord& UpdateManager::staticClass() {
    static const auto& r = platform::ClassBuilder<UpdateManager>("ketrane.manager::UpdateManager")
                               .property("isPaused", &UpdateManager::isPaused)
                               .property("timeDelta", &UpdateManager::timeDelta)
                               .field("timeScale", &UpdateManager::timeScale)
                               .method("start", &UpdateManager::start)
                               .method("pause", &UpdateManager::pause)
                               .method("clear", &UpdateManager::clear)
                               .method("destroy", &UpdateManager::destroy)
                               .constructor([](const platform::Args& a) {
                                   return platform::make<UpdateManager>(
                                       a.get<std::shared_ptr<platform::DisplayObject>>(0, nullptr),
                                       a.get(1, false));
                               })
                               .build();
    return r;
}

UpdateManager::UpdateManager(platform::ConstructKey, Target target, bool autoStart)
    : _initialTarget(std::move(target)), _autoStart(autoStart) {}

UpdateManager::~UpdateManager() { unsubscribe(); }

// This work cannot be done in the constructor: the tick handler needs self, which exists only once
// a shared_ptr owns the manager. The exchange empties _initialTarget, so that the manager does not
// keep the first target alive after destroy or a later init.
void UpdateManager::afterConstruct() {
    Reflected::afterConstruct();
    init(std::exchange(_initialTarget, nullptr));
    if (_autoStart) start();
}

platform::Callback UpdateManager::tickHandler() { return platform::Callback::bind(self<UpdateManager>(), &UpdateManager::onEnterFrame); }

void UpdateManager::init(const Target& target) {
    // Runs before _target changes, because unsubscribe removes the listener from the current
    // target.
    destroy();
    _functionDic.clear();
    _isPaused = true;
    _target = target ? target : platform::make<platform::DisplayObject>();
}

void UpdateManager::start() {
    if (!_target) return;
    // Resets the time base so that a pause is not counted: after 5 s of pause, a first tick 16 ms
    // after start measures 0.016 s, not 5.016.
    _lastTime = _currentTime = platform::milliseconds();
    _isPaused = false;
    if (_ticksMayWait) platform::SkippableTicks::current().add(_target);
    _target->addEventListener(platform::Event::ENTER_FRAME, tickHandler());
}

void UpdateManager::setTicksMayWait(bool on) {
    // Remembered even without a target, so that start can register a target that init sets later.
    _ticksMayWait = on;
    if (!_target) return;
    if (on) platform::SkippableTicks::current().add(_target);
    else platform::SkippableTicks::current().remove(*_target);
}

void UpdateManager::pause() {
    unsubscribe();
    _isPaused = true;
}

void UpdateManager::clear() {
    unsubscribe();
    _functionDic.clear();
    _isPaused = true;
}

void UpdateManager::destroy() {
    clear();
    _target = nullptr;
}

void UpdateManager::addFun(const platform::Callback& fun) {
    if (fun) _functionDic.insert(fun);
}

void UpdateManager::removeFun(const platform::Callback& fun) { _functionDic.erase(fun); }

void UpdateManager::unsubscribe() {
    // The destructor runs when no shared_ptr is left, so no handler can be
    // bound any more; the listener's weak hold has died with the manager.
    if (!_target || weak_from_this().expired()) return;
    _target->removeEventListener(platform::Event::ENTER_FRAME, tickHandler());
}

void UpdateManager::onEnterFrame() {
    _currentTime = platform::milliseconds();
    // Milliseconds to scaled seconds: ticks at 1000 and 1016 with a timeScale of 2 give 0.032.
    _timeDelta = (_currentTime - _lastTime) * 0.001 * timeScale;
    _lastTime = _currentTime;
    const platform::Value elapsed(_timeDelta);
    // The loop runs over a copy, since a called function may add or remove functions and so
    // invalidate iterators into the set.
    std::vector<platform::Callback> due(_functionDic.begin(), _functionDic.end());
    for (const auto& fun : due) {
        // Checked before each call: a function that pauses, clears or destroys the manager ends
        // the tick for those still due.
        if (_isPaused) return;
        if (!_functionDic.contains(fun)) continue;
        platform::guarded("UpdateManager function", [&] { fun.arity() == 1 ? fun(elapsed) : fun(); });
    }
}

}  // namespace ketrane::manager

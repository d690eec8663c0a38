#pragma once
// The per-frame update loop: on every frame tick of its target it measures
// the time since the previous tick on the runtime's clock, scales it by
// timeScale, and calls every registered function, with the elapsed seconds
// when the function takes one parameter and without arguments otherwise.
//
// Functions added during a tick wait for the next one; a function removed
// during a tick is not called in it any more. Each call passes the error
// guard, so one faulty function does not stop the others.
//
// Make it with make<UpdateManager>(target, autoStart): the tick handler is
// bound to the manager, which therefore must live in a shared_ptr.

#include <memory>
#include <unordered_set>

#include "platform/core/Callback.hpp"
#include "platform/core/Reflection.hpp"
#include "platform/display/DisplayObject.hpp"

namespace ketrane::manager {

class UpdateManager : public platform::Reflected {
    PLATFORM_REFLECTED(UpdateManager)
public:
    using Target = std::shared_ptr<platform::DisplayObject>;

    // Without a target the loop ticks on a private display object of its own.
    explicit UpdateManager(platform::ConstructKey, Target target = nullptr, bool autoStart = false);
    ~UpdateManager() override;
    void afterConstruct() override;

    // Destroys, then starts paused and empty on the target (a private one
    // when none is given).
    void init(const Target& target = nullptr);
    // Measures from now and runs on the target's ticks; nothing without a target.
    void start();
    void pause();
    // Stops and drops every function.
    void clear();
    // Clears and forgets the target; only init gives it a new one.
    void destroy();

    void addFun(const platform::Callback& fun);
    void removeFun(const platform::Callback& fun);
    bool hasFun(const platform::Callback& fun) const { return _functionDic.contains(fun); }

    // Whether the functions only move what they draw, from the elapsed time
    // and their own state: then the main loop may hold the ticks back while
    // nothing they change can be seen, and replay them, each at its time,
    // when it wakes (platform::SkippableTicks). Off by default.
    void setTicksMayWait(bool on);

    bool isPaused() const { return _isPaused; }
    // Seconds between the last two ticks, scaled; 0 before the first tick.
    double timeDelta() const { return _timeDelta; }
    const Target& target() const { return _target; }

    double timeScale = 1;

private:
    void onEnterFrame();
    void unsubscribe();
    platform::Callback tickHandler();

    Target _target;
    double _lastTime = 0;
    double _currentTime = 0;
    std::unordered_set<platform::Callback, platform::CallbackHash> _functionDic;
    bool _isPaused = true;
    double _timeDelta = 0;
    Target _initialTarget;
    bool _autoStart;
    bool _ticksMayWait = false;
};

}  // namespace ketrane::manager

#pragma once
// The process services of one main loop: the live display objects (the
// receivers of broadcast frame ticks), the input of each stage, the timers,
// the tweens and the HTTP client.
//
// A MainLoop owns one and makes it current for its life; the static facades
// (setTimeout, Timer, Tweens, HttpClient::instance, Input::of, the frame
// broadcast) forward to the current one. Runtimes nest: the one made last is
// current until it dies. With none alive, a process-wide one serves (it is
// never destroyed, so objects that die late in the process's exit still find
// it, and nodes made before the loop still get its frames). A test makes a fresh Runtime, or a fresh MainLoop, instead of
// clearing globals by hand.
//
// The services are made in this order and destroyed in the reverse one:
// live objects, stage inputs, timers, tweens (whose ticker is a display
// object), HTTP (made at first use; its answers may start timers or tweens).
// Before any goes, the waiting calls, tweens and transfers are dropped, so
// whatever they alone kept dies while every service still stands.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace platform {

class DisplayObject;
class HttpClient;
class StageInputs;
class TimerQueue;
class TweenManager;

// The live display objects of a runtime by creation serial: all of them, and
// per broadcast type those with a listener for it (kept by the objects as
// their listeners come and go, so a frame tick costs its receivers, not the
// tree). Raw pointers, removed by the destructor; each object holds the
// tables it joined, so an object that outlives its runtime still leaves the
// right ones.
struct LiveObjects {
    using Table = std::map<uint64_t, DisplayObject*>;
    Table all;
    std::map<std::string, Table, std::less<>> listening;
};

class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& current();
    // The one that serves while no other is alive. Display objects made then
    // belong to it, and every loop's frame ticks reach them too.
    static Runtime& processWide();

    const std::shared_ptr<LiveObjects>& liveObjects() { return liveObjects_; }
    StageInputs& stageInputs() { return *stageInputs_; }
    TimerQueue& timers() { return *timers_; }
    TweenManager& tweens();
    HttpClient& http();
    // Polls the HTTP client if anything has used it.
    void pollHttp();
    // Whether HTTP transfers are under way (they want polling).
    bool httpBusy() const;

private:
    struct ProcessWide {};
    explicit Runtime(ProcessWide);
    void dropPendingWork();

    std::shared_ptr<LiveObjects> liveObjects_;
    std::unique_ptr<StageInputs> stageInputs_;
    std::unique_ptr<TimerQueue> timers_;
    std::unique_ptr<TweenManager> tweens_;
    std::unique_ptr<HttpClient> http_;
    bool stacked_;
};

}  // namespace platform

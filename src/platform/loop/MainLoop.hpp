#pragma once
// The main loop: one thread, one stage, one backend, one runtime.
//
// The loop owns the runtime (timers, tweens, HTTP, live objects, input; see
// Runtime) and makes it current for its life. Each turn of the loop polls
// the HTTP client, runs the pollers, lets the backend deliver events, runs
// the timers that are due, and, when the next frame's time has come, the frame:
//   1. "enterFrame" to every display object listening (on the stage or not),
//   2. "render" to every display object listening, if the stage was
//      invalidated before or during step 1,
//   3. the composite of the stage, handed to the backend, when the stage's
//      change stamp or the window size changed since the last one, or the
//      renderer asked for one more (an idle stage costs one read of its
//      stamp, which every change below it renews); a change that cannot be
//      seen (wholly under an opaque cover) draws and sends nothing.
// Then it waits until the next timer, or the next frame while anything
// needs frames: a listener of "enterFrame" (tweens and the toolkit's
// deferred calls among them), a stage change, render request or window
// size not yet shown, a poller or an HTTP transfer. Events wake it sooner.
// So run() lets an idle window sleep; advance() and step() run every
// frame at its time, as the frame counts of tests and scripts expect.
// While an opaque node covers the window and the frames show nothing, run()
// also sleeps through ticks that only listeners listed in SkippableTicks
// hear, and replays them, each at its time, when it wakes.

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/loop/Backend.hpp"
#include "platform/display/Renderer.hpp"
#include "platform/core/Runtime.hpp"

namespace platform {

class Stage;

class MainLoop {
public:
    // The stage is made with the given design size.
    MainLoop(std::unique_ptr<Backend> backend, int stageWidth, int stageHeight);
    ~MainLoop();
    MainLoop(const MainLoop&) = delete;
    MainLoop& operator=(const MainLoop&) = delete;

    const std::shared_ptr<Stage>& stage() const { return stage_; }
    Backend& backend() { return *backend_; }
    Runtime& runtime() { return runtime_; }

    // Runs turns until quit() (called from a callback).
    void run();
    // One turn, for a host that calls the loop itself (the browser's
    // animation frames) instead of letting it wait.
    void runOnce() { turn(); }
    void quit() { quitting_ = true; }
    // Runs turns, waiting on the backend, until its clock reaches now + ms.
    void advance(double ms);
    // Runs turns until `frames` more frames have run.
    void step(int frames = 1);

    // A frame now, whatever the time: enterFrame, render, composite, and
    // the frame handed to the backend even when nothing changed.
    void runFrame();

    // Runs `poll` once per turn until removed; returns its id.
    uint64_t addPoller(std::function<void()> poll);
    void removePoller(uint64_t id);

    // The surface of the last composite (window pixels), null before and
    // after forgetFrame.
    cairo_surface_t* frameSurface() const { return frame_; }
    // Lets go of the last composite, for a backend whose window pixels it
    // was and which is about to lose them; the next frame is composited.
    void forgetFrame();
    // Whether run() may sleep through frame ticks while the frames show
    // nothing, every listener of the tick is listed in SkippableTicks and
    // an opaque node covers the window (on by default); the ticks it held
    // back run when it wakes, each with the clock at its time.
    void setTicksWaitWhileHidden(bool on) { ticksWaitWhileHidden_ = on; }
    // Frames run, and how many of them were composited.
    uint64_t frameCount() const { return frames_; }
    uint64_t compositeCount() const { return composites_; }
    // Of those frames, the ticks run late, replayed after a sleep.
    uint64_t replayedTicks() const { return replayed_; }
    const Renderer& renderer() const { return renderer_; }

private:
    void turn();
    void runPollers();
    // enterFrame, and render when asked for; whether render was asked for.
    bool tick();
    void frame(bool force);
    // Whether a frame was handed to the backend.
    bool composite(bool force);
    void scheduleNextFrame(double now);
    // When run() must next take a turn by itself; `holding`: while it
    // sleeps through frame ticks.
    double nextWake(bool holding);
    double frameTimeFrom(double ms) const;
    bool wantsFrameRate() const;
    bool ticksMayWait() const;
    bool holdsTicks() const;
    void replayHeldTicks();
    bool frameFitsWindow() const;

    Runtime runtime_;  // first: current before the stage is made, closed last
    std::unique_ptr<Backend> backend_;
    std::shared_ptr<Stage> stage_;
    Renderer renderer_;
    cairo_surface_t* frame_ = nullptr;
    bool ownFrame_ = false;  // made by the loop, not lent by the backend
    uint64_t frames_ = 0;
    uint64_t composites_ = 0;
    uint64_t replayed_ = 0;
    uint64_t compositedStamp_ = 0;  // the stage's change stamp at the last composite
    double frameEpoch_ = 0;   // the time of frame 0 of the current rate
    uint64_t frameIndex_ = 0;  // frames since the epoch
    double frameRate_ = 0;
    double nextFrameAt_ = 0;
    bool quitting_ = false;
    bool ticksWaitWhileHidden_ = true;
    bool showsNothing_ = false;  // the last frame showed nothing, the window being covered
    struct Poller {
        uint64_t id;
        std::function<void()> poll;
    };
    std::vector<Poller> pollers_;
    uint64_t lastPollerId_ = 0;
};

}  // namespace platform

#include "platform/loop/MainLoop.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/core/Clock.hpp"
#include "platform/core/ErrorBoundary.hpp"
#include "platform/display/DisplayObject.hpp"
#include "platform/display/DisplayObjectContainer.hpp"
#include "platform/display/LiveObjects.hpp"
#include "platform/display/Stage.hpp"
#include "platform/loop/Polled.hpp"
#include "platform/loop/SkippableTicks.hpp"
#include "platform/loop/Timer.hpp"

namespace platform {

MainLoop::MainLoop(std::unique_ptr<Backend> backend, int stageWidth, int stageHeight)
    : backend_(std::move(backend)), stage_(make<Stage>(stageWidth, stageHeight)) {
    backend_->attach(*this);
    frameEpoch_ = nextFrameAt_ = backend_->now();
    frameRate_ = stage_->frameRate();
}

MainLoop::~MainLoop() { forgetFrame(); }

void MainLoop::forgetFrame() {
    if (frame_) cairo_surface_destroy(frame_);
    frame_ = nullptr;
    ownFrame_ = false;
}

// --- Turns --------------------------------------------------------------------

void MainLoop::turn() {
    if (auto* polled = runtime_.find<PolledServices>()) polled->poll();
    runPollers();
    backend_->pumpEvents(*this);
    double now = backend_->now();
    TimerQueue::instance().runDue(now);
    if (now >= nextFrameAt_) {
        frame(false);
        scheduleNextFrame(now);
    }
}

void MainLoop::run() {
    quitting_ = false;
    while (!quitting_) {
        turn();
        if (quitting_) break;
        const bool holding = holdsTicks();
        backend_->wait(std::max(0.0, nextWake(holding) - backend_->now()));
        if (holding) replayHeldTicks();
    }
}

void MainLoop::advance(double ms) {
    const double target = backend_->now() + std::max(0.0, ms);
    for (;;) {
        turn();
        double now = backend_->now();
        if (now >= target) break;
        double next = std::min({nextFrameAt_, TimerQueue::instance().nextDue(), target});
        backend_->wait(std::max(0.0, next - now));
    }
}

void MainLoop::step(int frames) {
    const uint64_t target = frames_ + static_cast<uint64_t>(std::max(frames, 0));
    while (frames_ < target) {
        turn();
        if (frames_ >= target) break;
        double next = std::min(nextFrameAt_, TimerQueue::instance().nextDue());
        backend_->wait(std::max(0.0, next - backend_->now()));
    }
}

void MainLoop::scheduleNextFrame(double now) {
    if (stage_->frameRate() != frameRate_) {
        // A new rate counts from this frame.
        frameRate_ = stage_->frameRate();
        frameEpoch_ = now, frameIndex_ = 0;
    }
    const double interval = 1000.0 / frameRate_;
    nextFrameAt_ = frameEpoch_ + double(++frameIndex_) * interval;
    if (nextFrameAt_ <= now) {
        // Too late for the frames between: skip them rather than rush.
        frameEpoch_ = now, frameIndex_ = 1;
        nextFrameAt_ = now + interval;
    }
}

// --- Sleeping while idle ----------------------------------------------------------

namespace {
// However idle, the loop looks up this often: every wait has an end.
constexpr double LONGEST_SLEEP_MS = 60'000;

bool busyPolled(const Runtime& runtime) {
    const auto* polled = runtime.find<PolledServices>();
    return polled && polled->busy();
}

bool anyoneHears(std::string_view type) {
    const auto hears = [type](const LiveObjects& objects) {
        auto it = objects.listening.find(type);
        return it != objects.listening.end() && !it->second.empty();
    };
    Runtime& current = Runtime::current();
    return hears(current.service<LiveObjects>()) ||
           (&current != &Runtime::processWide() && hears(Runtime::processWide().service<LiveObjects>()));
}
}  // namespace

double MainLoop::nextWake(bool holding) {
    const double timer = TimerQueue::instance().nextDue();
    if (!holding && wantsFrameRate()) return std::min(timer, nextFrameAt_);
    double wake = std::min(timer, backend_->now() + LONGEST_SLEEP_MS);
    if (holding) wake = std::min(wake, frameTimeFrom(SkippableTicks::current().nextDue()));
    return wake;
}

// The first frame time of the current rate at or after `ms`.
double MainLoop::frameTimeFrom(double ms) const {
    if (!(ms > nextFrameAt_)) return nextFrameAt_;
    const double interval = 1000.0 / frameRate_;
    return nextFrameAt_ + std::ceil((ms - nextFrameAt_) / interval - 1e-9) * interval;
}

bool MainLoop::wantsFrameRate() const {
    if (!pollers_.empty() || busyPolled(runtime_)) return true;
    if (stage_->renderRequested() || !frameFitsWindow() || renderer_.settling() ||
        stage_->renderStamp() != compositedStamp_)
        return true;
    return anyoneHears(Event::ENTER_FRAME) && !ticksMayWait();
}

// While the frames show nothing and nothing can come out from under what
// hides them, ticks that only the listed listeners hear may wait.
bool MainLoop::ticksMayWait() const {
    if (!ticksWaitWhileHidden_ || !showsNothing_) return false;
    const auto* skippable = runtime_.find<SkippableTicks>();
    if (!skippable) return false;
    const auto listed = [skippable](const LiveObjects& objects) {
        auto it = objects.listening.find(Event::ENTER_FRAME);
        if (it == objects.listening.end()) return true;
        return std::all_of(it->second.begin(), it->second.end(),
                           [skippable](const auto& entry) { return skippable->contains(*entry.second); });
    };
    Runtime& current = Runtime::current();
    return listed(current.service<LiveObjects>()) &&
           (&current == &Runtime::processWide() || listed(Runtime::processWide().service<LiveObjects>()));
}

bool MainLoop::holdsTicks() const { return anyoneHears(Event::ENTER_FRAME) && !wantsFrameRate(); }

// The ticks slept through run now, in order, each with the clock at its
// time, before whatever woke the loop is handled: the listeners' state is
// then what ticking every frame would have made it. Their changes are
// drawn, if they show, by the next frame.
void MainLoop::replayHeldTicks() {
    const double now = backend_->now();
    while (nextFrameAt_ < now && !quitting_) {
        const double at = nextFrameAt_;
        {
            ClockHold hold(at);
            tick();
            ++replayed_;
        }
        scheduleNextFrame(at);
    }
}

// --- The frame ----------------------------------------------------------------

void MainLoop::runFrame() { frame(true); }

bool MainLoop::tick() {
    ++frames_;
    DisplayObject::broadcastEvent(Event::ENTER_FRAME);
    const bool requested = stage_->takeRenderRequest();
    if (requested) DisplayObject::broadcastEvent(Event::RENDER);
    return requested;
}

void MainLoop::frame(bool force) {
    const bool requested = tick();
    const uint64_t stamp = stage_->renderStamp();
    // A layer placed at whole pixels while it moved is drawn at its exact place once it rests.
    bool shown = force || requested || !frameFitsWindow() || stamp != compositedStamp_ || renderer_.settling();
    if (shown) {
        compositedStamp_ = stamp;
        shown = composite(force);
    }
    showsNothing_ = !shown && Renderer::windowCovered(*stage_, stage_->windowWidth(), stage_->windowHeight());
}

bool MainLoop::frameFitsWindow() const {
    return frame_ && cairo_image_surface_get_width(frame_) == stage_->windowWidth() &&
           cairo_image_surface_get_height(frame_) == stage_->windowHeight();
}

// Only what changed is drawn into a surface that holds the last frame; a
// change that cannot be seen draws and sends nothing, unless forced.
bool MainLoop::composite(bool force) {
    const int w = stage_->windowWidth(), h = stage_->windowHeight();
    bool fresh = false;
    if (cairo_surface_t* target = backend_->frameTarget(w, h)) {
        if (target != frame_) {
            forgetFrame();
            frame_ = cairo_surface_reference(target);
            fresh = true;
        }
    } else if (!frame_ || !ownFrame_ || cairo_image_surface_get_width(frame_) != w ||
               cairo_image_surface_get_height(frame_) != h) {
        forgetFrame();
        frame_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        ownFrame_ = true;
        fresh = true;
    }
    const DamageRegion& changed =
        fresh ? renderer_.renderStage(*stage_, frame_) : renderer_.renderChanges(*stage_, frame_);
    if (changed.empty() && !force) return false;
    ++composites_;
    backend_->presentChanged(frame_, changed.rects());
    return true;
}

// --- Pollers --------------------------------------------------------------------

uint64_t MainLoop::addPoller(std::function<void()> poll) {
    pollers_.push_back(Poller{++lastPollerId_, std::move(poll)});
    return lastPollerId_;
}

void MainLoop::removePoller(uint64_t id) {
    std::erase_if(pollers_, [id](const Poller& p) { return p.id == id; });
}

void MainLoop::runPollers() {
    // A copy: a poller may add or remove pollers.
    auto current = pollers_;
    for (auto& p : current)
        if (std::any_of(pollers_.begin(), pollers_.end(), [&](const Poller& q) { return q.id == p.id; }))
            guarded("poller", p.poll);
}

}  // namespace platform

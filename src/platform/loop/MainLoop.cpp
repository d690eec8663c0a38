#include "platform/loop/MainLoop.hpp"

#include <algorithm>
#include <string_view>

#include "platform/core/ErrorBoundary.hpp"
#include "platform/display/DisplayObject.hpp"
#include "platform/display/DisplayObjectContainer.hpp"
#include "platform/display/LiveObjects.hpp"
#include "platform/display/Stage.hpp"
#include "platform/loop/Polled.hpp"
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
        backend_->wait(std::max(0.0, nextWake() - backend_->now()));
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

double MainLoop::nextWake() {
    const double timer = TimerQueue::instance().nextDue();
    if (wantsFrameRate()) return std::min(timer, nextFrameAt_);
    return std::min(timer, backend_->now() + LONGEST_SLEEP_MS);
}

// Cheap questions first: in play something always hears the frame tick.
bool MainLoop::wantsFrameRate() const {
    if (anyoneHears(Event::ENTER_FRAME) || !pollers_.empty() || busyPolled(runtime_)) return true;
    return stage_->renderRequested() || !frameFitsWindow() || renderer_.settling() ||
           stage_->renderStamp() != compositedStamp_;
}

// --- The frame ----------------------------------------------------------------

void MainLoop::runFrame() { frame(true); }

void MainLoop::frame(bool force) {
    ++frames_;
    DisplayObject::broadcastEvent(Event::ENTER_FRAME);
    const bool requested = stage_->takeRenderRequest();
    if (requested) DisplayObject::broadcastEvent(Event::RENDER);
    const uint64_t stamp = stage_->renderStamp();
    // A layer placed at whole pixels while it moved is drawn at its exact place once it rests.
    if (!force && !requested && frameFitsWindow() && stamp == compositedStamp_ && !renderer_.settling()) return;
    compositedStamp_ = stamp;
    composite(force);
}

bool MainLoop::frameFitsWindow() const {
    return frame_ && cairo_image_surface_get_width(frame_) == stage_->windowWidth() &&
           cairo_image_surface_get_height(frame_) == stage_->windowHeight();
}

// Only what changed is drawn into a surface that holds the last frame; a
// change that cannot be seen draws and sends nothing, unless forced.
void MainLoop::composite(bool force) {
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
    if (changed.empty() && !force) return;
    ++composites_;
    backend_->presentChanged(frame_, changed.rects());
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

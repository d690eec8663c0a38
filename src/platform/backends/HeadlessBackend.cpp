/*
 * Stands in for a window by holding the presented frame in memory and moving a virtual clock
 * forward in wait(). attach() switches to that clock, so it has to run before now() is relied on.
 * Posted actions stay in a list until pumpEvents() runs them, and pixel() and writePng() read
 * whichever frame was presented last.
 */
#include "platform/backends/HeadlessBackend.hpp"

#include <algorithm>

#include "platform/core/Clock.hpp"
#include "platform/loop/MainLoop.hpp"
#include "platform/display/Stage.hpp"

namespace platform {

uint32_t surfacePixel(cairo_surface_t* surface, int x, int y) {
    if (!surface || x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface) ||
        y >= cairo_image_surface_get_height(surface))
        return 0;
    cairo_surface_flush(surface);
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    uint32_t px = reinterpret_cast<const uint32_t*>(row)[x];
    uint32_t a = px >> 24;
    if (a == 0) return 0;
    // Undoes the premultiplication, rounding to nearest: alpha 128 and a stored 64 give (64 * 255
    // + 64) / 128 = 128. A channel larger than its alpha is capped at 255, so it cannot spill into
    // its neighbour.
    auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    return a << 24 | un((px >> 16) & 0xFF) << 16 | un((px >> 8) & 0xFF) << 8 | un(px & 0xFF);
}

HeadlessBackend::HeadlessBackend() : HeadlessBackend(Options{}) {}

HeadlessBackend::HeadlessBackend(Options options) : options_(options) {}

HeadlessBackend::~HeadlessBackend() {
    if (frame_) cairo_surface_destroy(frame_);
}

// The loop's runtime is current here: its clock becomes virtual, and goes
// with it.
void HeadlessBackend::attach(MainLoop& loop) {
    useVirtualClock(options_.startMs);
    Stage& stage = *loop.stage();
    stage.setContentsScaleFactor(options_.contentsScaleFactor);
    stage.setDpi(options_.dpi);
    // A headless "screen" is as large as the window it was given.
    stage.setWindowSize(static_cast<int>(stage.stageWidth() * options_.contentsScaleFactor),
                        static_cast<int>(stage.stageHeight() * options_.contentsScaleFactor));
    stage.setFullScreenSize(stage.windowWidth(), stage.windowHeight());
}

double HeadlessBackend::now() { return milliseconds(); }

void HeadlessBackend::pumpEvents(MainLoop& loop) {
    // The list is taken out first: an action may post another, which then waits for the next
    // delivery instead of growing the vector being walked.
    auto actions = std::move(posted_);
    posted_.clear();
    for (auto& action : actions) action(loop);
}

void HeadlessBackend::present(cairo_surface_t* frame) {
    // Holds one reference per distinct surface; presenting the same one again only counts the
    // frame.
    if (frame != frame_) {
        if (frame_) cairo_surface_destroy(frame_);
        frame_ = cairo_surface_reference(frame);
    }
    ++presented_;
}

void HeadlessBackend::presentChanged(cairo_surface_t* frame, const std::vector<PixelRect>& changed) {
    changed_ = changed;
    present(frame);
}

void HeadlessBackend::wait(double ms) {
    if (ms > 0) advanceVirtualClock(ms);
}

void HeadlessBackend::post(std::function<void(MainLoop&)> action) { posted_.push_back(std::move(action)); }

uint32_t HeadlessBackend::pixel(int x, int y) const { return surfacePixel(frame_, x, y); }

bool HeadlessBackend::writePng(const std::string& path) const {
    if (!frame_) return false;
    return cairo_surface_write_to_png(frame_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace platform

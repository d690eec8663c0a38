#pragma once
// What the main loop runs on: a clock, a source of events, a place to show
// frames and a way to wait. The windowed backend plugs in here; the
// headless one below renders into memory and runs on the virtual clock.

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/display/Damage.hpp"

namespace platform {

class MainLoop;

class Backend {
public:
    virtual ~Backend() = default;
    // Called once by the loop that runs on the backend, before anything
    // else: the place to tell the stage the window's size, scale and dpi.
    virtual void attach(MainLoop&) {}
    // Milliseconds on the runtime's clock.
    virtual double now() = 0;
    // Delivers what happened since the last call (input, window changes).
    virtual void pumpEvents(MainLoop& loop) = 0;
    // A surface of width x height pixels to composite the next frame into
    // when the backend can show that one without copying it (the window's
    // own pixels), or null: the loop composites into a surface of its own.
    // It stays valid until the next call or until the backend tells the
    // loop to forget it (MainLoop::forgetFrame).
    virtual cairo_surface_t* frameTarget(int /*width*/, int /*height*/) { return nullptr; }
    // Shows a finished frame, all of it; the surface stays the loop's.
    virtual void present(cairo_surface_t* frame) = 0;
    // Shows a finished frame of which only `changed` differs from the frame
    // presented before it: rectangles of whole pixels inside the frame that
    // do not overlap; the whole frame after a new surface or size; empty
    // for a frame forced when nothing changed. A backend that can send part
    // of a frame to the screen sends only these; the default shows it all.
    virtual void presentChanged(cairo_surface_t* frame, const std::vector<PixelRect>& changed) {
        (void)changed;
        present(frame);
    }
    // Waits up to ms, or less when events arrive.
    virtual void wait(double ms) = 0;
};

// No window: frames stay in memory, time is the virtual clock and moves only
// when the loop waits (so a test "waits" half a second instantly), and
// events are whatever code posts.
class HeadlessBackend : public Backend {
public:
    struct Options {
        double contentsScaleFactor = 1;
        double dpi = 72;
        double startMs = 0;
    };

    HeadlessBackend();
    explicit HeadlessBackend(Options options);
    ~HeadlessBackend() override;

    void attach(MainLoop& loop) override;
    double now() override;
    void pumpEvents(MainLoop& loop) override;
    void present(cairo_surface_t* frame) override;
    void presentChanged(cairo_surface_t* frame, const std::vector<PixelRect>& changed) override;
    void wait(double ms) override;

    // What the last frame presented changed.
    const std::vector<PixelRect>& lastChanged() const { return changed_; }

    // Runs the action at the loop's next event delivery (injected input).
    void post(std::function<void(MainLoop&)> action);

    // The last frame presented, null before the first.
    cairo_surface_t* lastFrame() const { return frame_; }
    uint64_t presentedFrames() const { return presented_; }
    // A pixel of the last frame as 0xAARRGGBB (not premultiplied); 0
    // outside it or before the first frame.
    uint32_t pixel(int x, int y) const;
    // Writes the last frame as PNG; false when there is none or writing failed.
    bool writePng(const std::string& path) const;

private:
    Options options_;
    cairo_surface_t* frame_ = nullptr;
    uint64_t presented_ = 0;
    std::vector<PixelRect> changed_;
    std::vector<std::function<void(MainLoop&)>> posted_;
};

// 0xAARRGGBB of a pixel of an ARGB32 image surface, not premultiplied.
uint32_t surfacePixel(cairo_surface_t* surface, int x, int y);

}  // namespace platform

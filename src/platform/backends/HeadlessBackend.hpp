#pragma once
// No window: the backend of tests, scripts and screenshots.

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/loop/Backend.hpp"

namespace platform {

// No window: frames stay in memory, time is the virtual clock of the loop's
// runtime (from attach on) and moves only when the loop waits (so a test
// "waits" half a second instantly), and events are whatever code posts.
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

#pragma once
// The browser backend (web edition): the stage fills a canvas that the
// page sizes to its window in device pixels, frames are put on it as image
// data, and the page's script forwards pointer, touch, keyboard and
// input-method events through the kaldora_web_* functions, which hand them
// to the stage's input at once (so a tap that focuses a text field can raise
// the phone's keyboard within the same gesture). The browser drives the
// loop: run() turns it once per animation frame and never returns.
// Time is the page's clock (performance.now). Of each frame only what
// changed is converted and put on the canvas.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/loop/Backend.hpp"
#include "platform/input/Input.hpp"

namespace platform {

class Stage;

class WebBackend : public Backend {
public:
    WebBackend();
    ~WebBackend() override;
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;

    void attach(MainLoop& loop) override;
    double now() override;
    void pumpEvents(MainLoop& loop) override;
    void present(cairo_surface_t* frame) override;
    // Only the changed rectangles are converted and put on the canvas.
    void presentChanged(cairo_surface_t* frame, const std::vector<PixelRect>& changed) override;
    void wait(double ms) override;

    // Hands the loop to the browser's animation frames; does not return.
    static void run(std::unique_ptr<MainLoop> loop);

    // What the page reports, in CSS pixels of the canvas (which covers the
    // whole window) and the device's pixel ratio.
    void resize(int pixelWidth, int pixelHeight, double pixelRatio, int screenWidth, int screenHeight);
    void pointer(int kind, double x, double y, int button);
    void wheel(double x, double y, int delta);
    void touch(int kind, int64_t id, double x, double y);
    void key(bool down, uint32_t keyCode, uint32_t charCode, int modifiers);
    void text(const char* utf8);
    void composition(const char* utf8, int cursor);
    void blur();
    // After each event: what input asks of the page.
    void actOnRequests();
    // Mean milliseconds of n whole frames composited and shown at once.
    double timeFrames(int n);
    // Mean milliseconds of n frames run back to back, each a 60th of a
    // second later on the loop's clock than the one before (only what
    // changed is drawn, as in play).
    double timeFramesBackToBack(int n);

private:
    Input* input() const;
    void stagePoint(double cssX, double cssY, double& x, double& y) const;
    void convert(cairo_surface_t* frame, const PixelRect& rect);

    MainLoop* loop_ = nullptr;
    double pixelRatio_ = 1;
    // How far the loop's clock is ahead of the page's (frames run back to back).
    double clockShift_ = 0;
    std::vector<uint32_t> rgba_;  // the canvas's pixels, as it takes them
    std::set<int64_t> touches_;
    bool handShown_ = false;
    bool textInputShown_ = false;
    std::optional<Box> textInputArea_;
};

}  // namespace platform

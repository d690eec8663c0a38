#pragma once
// What the main loop runs on: a clock, a source of events, a place to show
// frames and a way to wait. The loop owns this interface; the windowed and
// headless backends (platform/backends) implement it.

#include <cairo.h>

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

}  // namespace platform

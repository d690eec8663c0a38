#pragma once
// The size the X server really gave an SDL window. Without a window manager
// nobody grants a full-screen request, yet SDL takes the desktop's size for
// the window's from then on (and keeps it after leaving full screen); the
// server still knows the window's own.

#include <optional>

struct SDL_Window;

namespace platform {

struct WindowUnits {
    int width = 0, height = 0;
};

// None when the window is not an X11 one or the server cannot say.
std::optional<WindowUnits> x11WindowSize(SDL_Window* window);

}  // namespace platform

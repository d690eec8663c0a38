/*
 * Asks the X server for a window's current width and height, going through SDL for the native
 * display and window handles.
 */
#include "platform/backends/X11WindowSize.hpp"

#include <SDL.h>
#include <SDL_syswm.h>

namespace platform {

std::optional<WindowUnits> x11WindowSize(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL fills info only if it carries the caller's SDL version.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes)) return std::nullopt;
    return WindowUnits{attributes.width, attributes.height};
#else
    (void)window;
    return std::nullopt;
#endif
}

}  // namespace platform

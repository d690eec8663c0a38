#pragma once
// A top-level window on the test's X server, found by its title and driven
// with xdotool: pointer and keyboard as X events (through XTEST), its pixels
// read from the server's framebuffer in the window's own coordinates.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "XvfbScreen.hpp"

namespace smoke {

class XWindow {
public:
    // Waits for a window whose title matches the pattern (xdotool's regular
    // expression); none when none showed or its place could not be read.
    static std::optional<XWindow> find(const std::string& titlePattern, std::vector<std::string> environment);

    // xdotool with these arguments; its output, none when it failed.
    std::optional<std::string> xdotool(std::vector<std::string> args) const;
    // Each true when xdotool did it.
    bool clickAt(int x, int y) const;
    bool key(const std::string& name) const;
    // Types into the focused window, a key each delay milliseconds.
    bool type(const std::string& text, int delay) const;
    // Asks the window to close, as a window manager's close button does
    // (WM_DELETE_WINDOW); true when the request was sent.
    bool close() const;

    // A pixel of the window, in window pixels.
    uint32_t at(const Screenshot& shot, int x, int y) const { return shot.pixel(x_ + x, y_ + y); }

private:
    explicit XWindow(std::vector<std::string> environment) : environment_(std::move(environment)) {}

    std::vector<std::string> environment_;
    std::string id_;
    int x_ = 0, y_ = 0;
};

}  // namespace smoke

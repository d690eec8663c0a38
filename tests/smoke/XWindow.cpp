/*
 * Drives another program's window by running xdotool once per action, and asks it to close through
 * Xlib directly. find() comes first: it stores the window id that later calls pass on and the
 * position that at() adds to its coordinates. The stored environment decides which X server they
 * all reach.
 */
#include "XWindow.hpp"

#include <X11/Xlib.h>

#include <cstdlib>
#include <sstream>

namespace smoke {

std::optional<XWindow> XWindow::find(const std::string& titlePattern, std::vector<std::string> environment) {
    XWindow window(std::move(environment));
    // --sync makes xdotool wait for a match; run() limits that wait to 30 s and then returns none.
    auto ids = window.xdotool({"search", "--sync", "--name", titlePattern});
    if (!ids || ids->empty()) return std::nullopt;
    // Several windows may match, one id per line; the first is taken.
    window.id_ = ids->substr(0, ids->find('\n'));
    auto geometry = window.xdotool({"getwindowgeometry", "--shell", window.id_});
    if (!geometry) return std::nullopt;
    std::istringstream lines(*geometry);
    for (std::string line; std::getline(lines, line);) {
        // The position is read just this once, so pixel lookups hold only while the window stays
        // where it is.
        if (line.starts_with("X=")) window.x_ = std::stoi(line.substr(2));
        if (line.starts_with("Y=")) window.y_ = std::stoi(line.substr(2));
    }
    return window;
}

std::optional<std::string> XWindow::xdotool(std::vector<std::string> args) const {
    args.insert(args.begin(), "xdotool");
    return run(args, environment_);
}

bool XWindow::clickAt(int x, int y) const {
    return xdotool({"mousemove", "--window", id_, std::to_string(x), std::to_string(y), "click", "1"}).has_value();
}

bool XWindow::key(const std::string& name) const { return xdotool({"key", "--window", id_, name}).has_value(); }

bool XWindow::type(const std::string& text, int delay) const {
    return xdotool({"type", "--delay", std::to_string(delay), text}).has_value();
}

bool XWindow::close() const {
    std::string display;
    for (const auto& variable : environment_) {
        // "DISPLAY=" is 8 characters long, so "DISPLAY=:7" leaves ":7".
        if (variable.starts_with("DISPLAY=")) display = variable.substr(8);
        // Xlib reads the cookie's file from this process's environment.
        if (variable.starts_with("XAUTHORITY=")) ::setenv("XAUTHORITY", variable.c_str() + 11, 1);
    }
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return false;
    const Window window = std::stoul(id_);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    const bool sent = XSendEvent(x, window, False, NoEventMask, &event) != 0;
    XFlush(x);
    XCloseDisplay(x);
    return sent;
}

}  // namespace smoke

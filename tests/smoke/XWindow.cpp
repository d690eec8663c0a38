/*
 * Finds and drives a window by running xdotool once per action, on the X server that the stored
 * environment names. An XWindow comes from find, which fills in the id that clicks and keys
 * address and the origin that pixel reads add to window coordinates. The origin is read just once,
 * so those reads hold only while the window stays where it was.
 */
#include "XWindow.hpp"

#include <sstream>

namespace smoke {

std::optional<XWindow> XWindow::find(const std::string& titlePattern, std::vector<std::string> environment) {
    XWindow window(std::move(environment));
    auto ids = window.xdotool({"search", "--sync", "--name", titlePattern});
    if (!ids || ids->empty()) return std::nullopt;
    // xdotool prints one id a line; with several matches the first is taken.
    window.id_ = ids->substr(0, ids->find('\n'));
    auto geometry = window.xdotool({"getwindowgeometry", "--shell", window.id_});
    if (!geometry) return std::nullopt;
    std::istringstream lines(*geometry);
    for (std::string line; std::getline(lines, line);) {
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

}  // namespace smoke

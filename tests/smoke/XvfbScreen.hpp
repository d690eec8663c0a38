#pragma once
// A private X server for the smoke test: Xvfb on a display number it picks
// itself (-displayfd), with its framebuffer in a file (-fbdir) that the test
// reads as the screenshot.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Processes.hpp"

namespace smoke {

// One look at the screen: the framebuffer's XWD image, copied.
class Screenshot {
public:
    // None when the file is not a 24/32-bit XWD image.
    static std::optional<Screenshot> read(const std::filesystem::path& file);

    int width() const { return width_; }
    int height() const { return height_; }
    // 0xRRGGBB; 0 outside the screen.
    uint32_t pixel(int x, int y) const;
    // Writes it as PNG (for looking at a failure).
    bool writePng(const std::string& path) const;

private:
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> pixels_;
};

class XvfbScreen {
public:
    // Starts the server; raises std::runtime_error when it does not come up.
    XvfbScreen(int width, int height);
    ~XvfbScreen();

    // ":N"
    const std::string& display() const { return display_; }
    // The environment of an SDL program on this server, with the extra
    // settings added.
    std::vector<std::string> clientEnvironment(const std::map<std::string, std::string>& extra = {}) const;

    Screenshot screenshot() const;
    // Screenshots until the condition holds or the time is up; the last one
    // either way (kept as a PNG at failurePng when the condition never held).
    Screenshot screenshotWhen(const std::function<bool(const Screenshot&)>& condition,
                              std::chrono::milliseconds within, const std::string& failurePng) const;

private:
    std::filesystem::path dir_;
    std::unique_ptr<Child> server_;
    std::string display_;
};

}  // namespace smoke

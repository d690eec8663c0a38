#pragma once
// A private X server for the smoke test: Xvfb on a display number it picks
// itself (-displayfd), with its framebuffer in a file (-fbdir) that the test
// reads as the screenshot.

#include <cstdint>
#include <filesystem>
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
    Screenshot screenshot() const;

private:
    std::filesystem::path dir_;
    std::unique_ptr<Child> server_;
    std::string display_;
};

}  // namespace smoke

#pragma once
// A fixture for display tests: a main loop on the headless backend with a
// white stage, and pixel comparisons with a tolerance.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "platform/backends/HeadlessBackend.hpp"
#include "platform/loop/MainLoop.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/Stage.hpp"
#include "platform/loop/Timer.hpp"

namespace display_testing {

inline ::testing::AssertionResult colorNear(uint32_t actual, uint32_t expected, int tolerance = 2) {
    for (int shift : {24, 16, 8, 0}) {
        int d = static_cast<int>((actual >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(d) > tolerance) {
            // One stream for the whole text: a manipulator given to the
            // assertion result alone would not reach the numbers.
            std::ostringstream text;
            text << std::hex << "0x" << actual << " is not near 0x" << expected;
            return ::testing::AssertionFailure() << text.str();
        }
    }
    return ::testing::AssertionSuccess();
}

// The number of pixels where two frames differ, and the first of them;
// empty when they are alike.
inline std::string differences(cairo_surface_t* a, cairo_surface_t* b) {
    const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    int count = 0;
    std::string first;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t pa = platform::surfacePixel(a, x, y), pb = platform::surfacePixel(b, x, y);
            if (pa == pb) continue;
            if (count++ == 0) {
                char text[96];
                std::snprintf(text, sizeof text, " first at (%d, %d): 0x%08x cached, 0x%08x fresh", x, y, pa, pb);
                first = text;
            }
        }
    return count ? std::to_string(count) + " pixels differ;" + first : "";
}

// A filled rectangle at (x, y).
inline std::shared_ptr<platform::Shape> rect(uint32_t rgb, double x, double y, double w, double h, double alpha = 1) {
    auto s = platform::make<platform::Shape>();
    s->graphics()->beginFill(rgb, alpha);
    s->graphics()->drawRect(0, 0, w, h);
    s->setX(x), s->setY(y);
    return s;
}

class HeadlessStage : public ::testing::Test {
protected:
    static constexpr uint32_t WHITE = 0xFFFFFFFF, BLACK = 0xFF000000, RED = 0xFFFF0000, GREEN = 0xFF00FF00,
                              BLUE = 0xFF0000FF;

    void SetUp() override { open(200, 150); }
    void TearDown() override { loop_.reset(); }

    void open(int width, int height, platform::HeadlessBackend::Options options = {}) {
        loop_.reset();
        auto backend = std::make_unique<platform::HeadlessBackend>(options);
        backend_ = backend.get();
        loop_ = std::make_unique<platform::MainLoop>(std::move(backend), width, height);
        stage().setScaleMode(platform::Stage::NO_SCALE);
        stage().setAlign("TL");
    }

    platform::MainLoop& loop() { return *loop_; }
    platform::Stage& stage() { return *loop_->stage(); }
    platform::HeadlessBackend& backend() { return *backend_; }

    // Composites a frame and reads a pixel of it.
    uint32_t pixelAfterFrame(int x, int y) {
        loop_->runFrame();
        return backend_->pixel(x, y);
    }
    uint32_t pixel(int x, int y) { return backend_->pixel(x, y); }

private:
    std::unique_ptr<platform::MainLoop> loop_;
    platform::HeadlessBackend* backend_ = nullptr;
};

}  // namespace display_testing

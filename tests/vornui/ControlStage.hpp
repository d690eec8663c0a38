#pragma once
// A fixture for the toolkit's controls: the toolkit stage with input as
// the headless backend delivers it, a log of what listeners heard, and the
// ink of the last frame.

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Pixels.hpp"
#include "ToolkitStage.hpp"
#include "platform/core/Callback.hpp"
#include "platform/input/Input.hpp"
#include "vornui/events/VornUIEvent.hpp"

namespace vornui_testing {

// The box of the pixels of a frame that pass a test, inclusive; empty
// (left -1) when none do.
struct InkBox {
    int left = -1, top = -1, right = -1, bottom = -1;
    bool empty() const { return left < 0; }
    double centerX() const { return (left + right + 1) / 2.0; }
    double centerY() const { return (top + bottom + 1) / 2.0; }
};

using test_support::blue;
using test_support::green;
using test_support::red;

class ControlStage : public ToolkitStage {
protected:
    platform::Input& input() { return platform::Input::of(stage()); }

    // Runs the action as the backend's input at the next event delivery.
    void inject(std::function<void(platform::Input&)> action) {
        backend().post([action](platform::MainLoop& l) { action(platform::Input::of(l)); });
        loop().advance(0);
    }
    void click(double x, double y) {
        inject([x, y](platform::Input& in) {
            in.pointerMove(x, y);
            in.pointerDown(x, y);
            in.pointerUp(x, y);
        });
    }
    void type(const std::string& text) {
        inject([text](platform::Input& in) { in.textInput(text); });
    }
    void typeEach(const std::vector<std::string>& characters) {
        for (const auto& c : characters) type(c);
    }

    // "<type>:<payload>" for each toolkit event, "<type>" for others.
    platform::Callback recorder(const std::string& prefix = "") {
        return platform::Callback::lambda([this, prefix](const std::shared_ptr<platform::Event>& e) {
            std::string line = prefix + e->type();
            if (auto ui = std::dynamic_pointer_cast<vornui::events::VornUIEvent>(e))
                line += ui->data.isNullish() ? ":-" : ":" + ui->data.toString();
            if (e->bubbles()) line += " bubbling";
            log.push_back(line);
        });
    }

    // The box of the pixels of the last frame, inside (x0, y0, x1, y1), that
    // pass the test.
    InkBox ink(int x0, int y0, int x1, int y1, const std::function<bool(uint32_t)>& test) const {
        InkBox box;
        auto& b = const_cast<ControlStage*>(this)->backend();
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                if (!test(b.pixel(x, y))) continue;
                if (box.empty()) box = {x, y, x, y};
                box.left = std::min(box.left, x), box.right = std::max(box.right, x);
                box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
            }
        return box;
    }

    std::vector<std::string> log;
};

}  // namespace vornui_testing

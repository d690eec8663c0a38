// The sdl backend in a real X server: the demo window under Xvfb, driven
// with X events from xdotool (pointer and keyboard through XTEST), read back
// from the server's framebuffer.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ControlsPage.hpp"
#include "WindowPage.hpp"
#include "Processes.hpp"
#include "XWindow.hpp"
#include "XvfbScreen.hpp"

namespace {

using namespace std::chrono_literals;
using demo::DemoLayout;
using smoke::Child;
using smoke::Screenshot;
using smoke::XvfbScreen;
using smoke::XWindow;

// WINDOW_WIDTH and WINDOW_HEIGHT go to the demo as --size, and the same numbers stand in the
// "ready" line that startDemo waits for, so the two places must change together.
constexpr int SCREEN_WIDTH = 800, SCREEN_HEIGHT = 600;
constexpr int WINDOW_WIDTH = 640, WINDOW_HEIGHT = 400;
constexpr uint32_t WHITE = 0xFFFFFF;

// A pixel is ink only when all three channels are under 100: 0x636363 counts, 0x646464 does not,
// and neither does pure blue 0x0000FF. A point off the screen reads as 0 and so counts as dark.
bool isDark(uint32_t rgb) { return ((rgb >> 16) & 0xFF) < 100 && ((rgb >> 8) & 0xFF) < 100 && (rgb & 0xFF) < 100; }

class SdlWindowSmokeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The server has to be up first, because the environment carries the display number it
        // picked.
        screen_ = std::make_unique<XvfbScreen>(SCREEN_WIDTH, SCREEN_HEIGHT);
        env_ = screen_->clientEnvironment();
    }
    void TearDown() override {
        // The demo is a client of the server, so it is ended while its display still exists.
        demo_.reset();
        screen_.reset();
    }

    void startDemo(const std::string& page = "") {
        const std::string size = std::to_string(WINDOW_WIDTH) + "x" + std::to_string(WINDOW_HEIGHT);
        std::vector<std::string> args{KALDORA_DEMO_BINARY, "--size", size};
        if (!page.empty()) args.insert(args.end(), {"--page", page});
        demo_ = std::make_unique<Child>(args, env_);
        // Waiting for this line before the window search gives the demo up to a minute to start.
        // The whole line must match, so another size or another renderer fails here, with the
        // output read so far in the message.
        ASSERT_TRUE(demo_->waitForLine("ready 640 400 software", smoke::in(60s))) << transcript();
        // The same environment goes to xdotool, whose DISPLAY then names this test's server. The
        // anchors keep out longer titles that merely contain the words.
        window_ = XWindow::find("^Kaldora demo$", env_);
        ASSERT_TRUE(window_);
    }

    // Fractions are cut off here and in at() alike, so a click and a pixel read given the same
    // coordinates land on the same pixel.
    void clickAt(double x, double y) { ASSERT_TRUE(window_->clickAt(int(x), int(y))); }
    uint32_t at(const Screenshot& shot, double x, double y) const { return window_->at(shot, int(x), int(y)); }
    // Running out of time is no failure here: after 20 s the last screenshot comes back and is
    // kept as a PNG. That is why callers check the condition again on the result.
    Screenshot screenWhen(const std::function<bool(const Screenshot&)>& condition, const std::string& name) {
        return screen_->screenshotWhen(condition, 20s, KALDORA_SMOKE_OUTPUT "/" + name + ".png");
    }
    // How wide the dark ink inside the field is (0 for none).
    int fieldInkWidth(const Screenshot& shot) const {
        // -1 stands for no dark pixel seen yet, as 0 would be a valid column.
        int left = -1, right = -1;
        // Inside the 1-pixel border and the 2-pixel gutter.
        for (double y = DemoLayout::FIELD_Y + 3; y < DemoLayout::FIELD_Y + DemoLayout::FIELD_HEIGHT - 3; ++y)
            for (double x = DemoLayout::FIELD_X + 3; x < DemoLayout::FIELD_X + DemoLayout::FIELD_WIDTH - 3; ++x)
                if (isDark(at(shot, x, y))) {
                    if (left < 0 || x < left) left = int(x);
                    right = std::max(right, int(x));
                }
        // Both end columns count: ink from 40 to 52 is 13 wide. Gaps between letters are included,
        // since only the outermost columns matter.
        return left < 0 ? 0 : right - left + 1;
    }

    std::string transcript() const {
        std::string all;
        if (demo_)
            for (const auto& line : demo_->transcript()) all += line + "\n";
        return "demo output:\n" + all;
    }

    std::unique_ptr<XvfbScreen> screen_;
    // Shared by the demo and each xdotool run, so both reach the same server.
    std::vector<std::string> env_;
    std::unique_ptr<Child> demo_;
    std::optional<XWindow> window_;
};

TEST_F(SdlWindowSmokeTest, ClickTypeAndLeaveThroughXEvents) {
    startDemo();
    const double buttonX = DemoLayout::BUTTON_X, buttonY = DemoLayout::BUTTON_Y;
    // A point of the button clear of its label.
    const double faceX = buttonX + DemoLayout::BUTTON_WIDTH - 15, faceY = buttonY + DemoLayout::BUTTON_HEIGHT - 10;

    // The "ready" line is only text on a pipe; this colour shows that a frame has reached the
    // framebuffer.
    Screenshot first = screenWhen([&](const Screenshot& s) { return at(s, faceX, faceY) == DemoLayout::BUTTON_IDLE; },
                                  "first-frame");
    EXPECT_EQ(at(first, faceX, faceY), DemoLayout::BUTTON_IDLE);
    EXPECT_EQ(at(first, WINDOW_WIDTH - 10, WINDOW_HEIGHT - 10), DemoLayout::BACKGROUND);
    EXPECT_EQ(at(first, DemoLayout::FIELD_X + DemoLayout::FIELD_WIDTH - 10, DemoLayout::FIELD_Y + 10), WHITE);
    // The empty field must start without ink, or the width measured after typing would prove
    // nothing.
    EXPECT_EQ(fieldInkWidth(first), 0);

    clickAt(buttonX + DemoLayout::BUTTON_WIDTH / 2, buttonY + DemoLayout::BUTTON_HEIGHT / 2);
    // Waiting reads forward through the output and does not go back, so the waits must follow the
    // order in which the demo prints its lines.
    ASSERT_TRUE(demo_->waitForLine("click 1", smoke::in(20s))) << transcript();
    Screenshot clicked = screenWhen(
        [&](const Screenshot& s) { return at(s, faceX, faceY) == DemoLayout::BUTTON_CLICKED; }, "after-click");
    EXPECT_EQ(at(clicked, faceX, faceY), DemoLayout::BUTTON_CLICKED);

    // The click puts the focus in the field; type() names no window and its keys go wherever the
    // focus is.
    clickAt(DemoLayout::FIELD_X + 20, DemoLayout::FIELD_Y + DemoLayout::FIELD_HEIGHT / 2);
    ASSERT_TRUE(window_->type("Kaldora", 40));
    ASSERT_TRUE(demo_->waitForLine("change Kaldora", smoke::in(20s))) << transcript();
    // The capital K came as Shift then K, with the runtime's key codes.
    const auto& lines = demo_->transcript();
    // The key lines were read and kept while waiting for "change Kaldora", so they are looked up
    // in the transcript; another wait would look only at later output.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "key 16"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "key 75"), lines.end());
    // Seven letters at 28 pixels are far wider than a caret.
    Screenshot typed = screenWhen([&](const Screenshot& s) { return fieldInkWidth(s) > 60; }, "after-typing");
    EXPECT_GT(fieldInkWidth(typed), 60);
    // The right end is still white, so the text has not spread across the whole field.
    EXPECT_EQ(at(typed, DemoLayout::FIELD_X + DemoLayout::FIELD_WIDTH - 10, DemoLayout::FIELD_Y + 10), WHITE);

    // The mouse's back button is the Back key; unhandled, it leaves.
    ASSERT_TRUE(window_->xdotool({"click", "8"}));
    EXPECT_TRUE(demo_->waitForLine("bye", smoke::in(20s))) << transcript();
    auto status = demo_->waitForExit(smoke::in(30s));
    ASSERT_TRUE(status);
    // The exit code means something only after a normal exit, so that is tested first. A crash or
    // a nonzero code after "bye" still fails the test.
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
}

// The toolkit's own controls in the real window: Latin text typed into the
// controls page's text input, then its normal button clicked.
TEST_F(SdlWindowSmokeTest, TheControlsPageTakesTypedTextAndAClick) {
    using demo::ControlsLayout;
    startDemo("controls");
    const auto& started = demo_->transcript();
    // No wait is needed: startDemo has read everything up to the "ready" line, and this line has
    // to come before it.
    ASSERT_NE(std::find(started.begin(), started.end(), "page controls"), started.end()) << transcript();
    // Design units at the "minLength" scale of the window.
    const double s = std::min(WINDOW_WIDTH / 1024.0, WINDOW_HEIGHT / 768.0);
    const double inputY = (ControlsLayout::INPUT_TOP + 30) * s;
    const double inputLeft = ControlsLayout::INPUT_LEFT * s, inputRight = inputLeft + ControlsLayout::INPUT_WIDTH * s;
    // Counts the columns with ink in a band of 17 rows around inputY. Unlike fieldInkWidth it
    // leaves out the gaps between letters, so the two results do not compare.
    auto inkInInput = [&](const Screenshot& shot) {
        int width = 0;
        for (double x = inputLeft + 4; x < inputRight - 4; ++x)
            for (double dy = -8; dy <= 8; ++dy) {
                if (!isDark(at(shot, x, inputY + dy))) continue;
                ++width;
                // One dark pixel is enough; going on would count the same column again.
                break;
            }
        return width;
    };
    // The page is laid out when the input's white box shows.
    Screenshot first = screenWhen([&](const Screenshot& shot) { return at(shot, inputRight - 6, inputY) == WHITE; },
                                  "controls-first-frame");
    ASSERT_EQ(at(first, inputRight - 6, inputY), WHITE);
    EXPECT_EQ(inkInInput(first), 0);

    clickAt(inputLeft + 20, inputY);
    ASSERT_TRUE(window_->type("Kaldora", 40));
    ASSERT_TRUE(demo_->waitForLine("controls change Kaldora", smoke::in(20s))) << transcript();
    Screenshot typed = screenWhen([&](const Screenshot& shot) { return inkInInput(shot) > 30; }, "controls-typed");
    EXPECT_GT(inkInInput(typed), 30);

    const double buttonX = (ControlsLayout::BUTTON_LEFT + ControlsLayout::BUTTON_WIDTH / 2) * s;
    const double buttonY = (ControlsLayout::BUTTON_TOP + ControlsLayout::BUTTON_HEIGHT / 2) * s;
    clickAt(buttonX, buttonY);
    // The demo is still running when the test ends here; TearDown stops it through Child's
    // destructor.
    EXPECT_TRUE(demo_->waitForLine("controls click 1", smoke::in(20s))) << transcript();
}

}  // namespace

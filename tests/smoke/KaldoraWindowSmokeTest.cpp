// The game in a real window: kaldora on the sdl backend under Xvfb, played
// for a few turns through X events from xdotool (a name typed, the start
// button clicked, keys pressed), checked on the server's framebuffer and in
// the story transcript the game writes.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Processes.hpp"
#include "XWindow.hpp"
#include "XvfbScreen.hpp"

namespace {

using namespace std::chrono_literals;
using smoke::Child;
using smoke::Screenshot;
using smoke::XvfbScreen;
using smoke::XWindow;

constexpr int SCREEN_WIDTH = 1280, SCREEN_HEIGHT = 800;
// Where the game's controls are in its 1136 × 640 window.
constexpr int NAME_X = 568, NAME_Y = 420, START_Y = 487, CONTINUE_Y = 596;

int red(uint32_t rgb) { return static_cast<int>((rgb >> 16) & 0xFF); }
int green(uint32_t rgb) { return static_cast<int>((rgb >> 8) & 0xFF); }
int blue(uint32_t rgb) { return static_cast<int>(rgb & 0xFF); }
bool isBlack(uint32_t rgb) { return red(rgb) < 16 && green(rgb) < 16 && blue(rgb) < 16; }

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class KaldoraWindowSmokeTest : public ::testing::Test {
protected:
    void SetUp() override {
        screen_ = std::make_unique<XvfbScreen>(SCREEN_WIDTH, SCREEN_HEIGHT);
        dir_ = std::filesystem::temp_directory_path() / ("kaldora-smoke-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        env_ = screen_->clientEnvironment({{"KALDORA_DATA_DIR", (dir_ / "data").string()}});
    }
    void TearDown() override {
        if (game_) game_->terminate();
        game_.reset();
        screen_.reset();
        std::filesystem::remove_all(dir_);
    }

    std::filesystem::path transcriptPath() const { return dir_ / "transcript.txt"; }

    void startGame() {
        game_ = std::make_unique<Child>(std::vector<std::string>{KALDORA_BINARY, "--offline", "--seed", "3",
                                                                 "--transcript", transcriptPath().string()},
                                        env_);
        window_ = XWindow::find("^Kaldora$", env_);
        ASSERT_TRUE(window_);
    }

    void clickAt(int x, int y) { ASSERT_TRUE(window_->clickAt(x, y)); }
    void key(const std::string& name) { ASSERT_TRUE(window_->key(name)); }

    uint32_t at(const Screenshot& shot, int x, int y) const { return window_->at(shot, x, y); }
    // Screenshots until the condition holds (the last one is kept as a PNG
    // next to the test when it never does).
    bool screenShows(const std::function<bool(const Screenshot&)>& condition, const std::string& name) {
        return condition(screen_->screenshotWhen(condition, 30s, KALDORA_SMOKE_OUTPUT "/" + name + ".png"));
    }
    // Waits until the transcript holds the text.
    bool transcriptHas(const std::string& text) {
        const auto deadline = smoke::in(30s);
        while (smoke::Clock::now() < deadline) {
            if (readFile(transcriptPath()).find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    std::unique_ptr<XvfbScreen> screen_;
    std::filesystem::path dir_;
    std::vector<std::string> env_;
    std::unique_ptr<Child> game_;
    std::optional<XWindow> window_;
};

TEST_F(KaldoraWindowSmokeTest, ANameTypedStartClickedAndKeysPressedPlayTurns) {
    startGame();
    // The name screen: the title picture's sky over the top-left corner.
    ASSERT_TRUE(screenShows([&](const Screenshot& s) {
        const uint32_t sky = at(s, 20, 20);
        return blue(sky) > red(sky) + 40;
    }, "name-screen"));

    clickAt(NAME_X, NAME_Y);
    ASSERT_TRUE(window_->type("Ugg", 60));
    clickAt(NAME_X, START_Y);
    ASSERT_TRUE(transcriptHas("寒冬已至")) << "the opening story";
    // The story panel covers the screen in black.
    EXPECT_TRUE(screenShows([&](const Screenshot& s) { return isBlack(at(s, 40, 40)) && isBlack(at(s, 1100, 400)); },
                            "opening-panel"));

    key("a");
    ASSERT_TRUE(transcriptHas("\nUgg取得食物10。")) << "the hero hunted in the day";
    clickAt(NAME_X, CONTINUE_Y);
    // Night: the field under the mask, neither black nor white.
    EXPECT_TRUE(screenShows([&](const Screenshot& s) {
        const uint32_t p = at(s, 40, 600);
        return !isBlack(p) && red(p) < 200;
    }, "night-field"));

    key("w");
    EXPECT_TRUE(transcriptHas("第1天的夜晚")) << "the night half";
    const std::string transcript = readFile(transcriptPath());
    EXPECT_EQ(transcript.find("寒冬已至"), 0u);
    EXPECT_NE(transcript.find("--------天亮了--------"), std::string::npos);
}

}  // namespace

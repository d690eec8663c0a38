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

#include "Pixels.hpp"
#include "Processes.hpp"
#include "RawHttpServer.hpp"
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
constexpr int NAME_X = 568, NAME_Y = 420, START_Y = 487, CONTINUE_Y = 596, ACTION_Y = 320;

using test_support::blue;
using test_support::green;
using test_support::red;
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

    void startGame(const std::vector<std::string>& service = {"--offline"}) {
        std::vector<std::string> args{KALDORA_BINARY, "--seed", "3", "--transcript", transcriptPath().string()};
        args.insert(args.end(), service.begin(), service.end());
        game_ = std::make_unique<Child>(args, env_);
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

// Without a window manager nobody grants F11's full screen: the window
// keeps its 1136 x 640, and the name screen stays laid out for that, not
// for the screen's 1280 x 800 (SDL takes the screen's size for the window's).
TEST_F(KaldoraWindowSmokeTest, FullScreenThatNobodyGrantsKeepsTheLayoutOfTheWindow) {
    startGame();
    auto laidOutForTheWindow = [&](const Screenshot& s) {
        const uint32_t start = at(s, NAME_X, START_Y), links = at(s, 1044, 90), sky = at(s, 20, 20);
        return blue(start) > red(start) + 100 && blue(links) > red(links) + 100 && blue(sky) > red(sky) + 40;
    };
    ASSERT_TRUE(screenShows(laidOutForTheWindow, "before-full-screen"));
    clickAt(20, 20);
    for (const char* when : {"after-F11", "after-second-F11"}) {
        key("F11");
        std::this_thread::sleep_for(1s);  // the request, the size change and a frame
        EXPECT_TRUE(screenShows(laidOutForTheWindow, when)) << when;
    }
}

// A service that answers both requests at once, for a game to its end.
test_support::RawHttpServer answeringService() {
    return test_support::RawHttpServer([](const test_support::RawRequest& r) -> test_support::RawResponse {
        if (r.method == "GET") return {200, {}, R"({"result":[]})", true};
        return {200, {}, R"j({"status":"success","data":{"COUNT(Players)":3,"COUNT(Survive)":1,)j"
                         R"j("AVG(LiveDays)":5,"COUNT(Chief)":1}})j", true};
    });
}

std::string hostOf(const test_support::RawHttpServer& server) {
    return server.url("").substr(std::string("http://").size());
}

// With a service, the window closed or SIGTERM 0.1 s after "开始求生" (the
// fetch of players still out) and after "再见": the game exits with 0.
TEST_F(KaldoraWindowSmokeTest, EndingRightAfterAScreenSwitchExitsCleanly) {
    for (const bool farewell : {false, true}) {
        for (const bool closeWindow : {true, false}) {
            SCOPED_TRACE(std::string(farewell ? "再见" : "开始求生") + (closeWindow ? ", window closed" : ", SIGTERM"));
            auto service = answeringService();
            int silentPort = 0;
            const int silent = test_support::listenOnLoopback(silentPort);
            startGame({"--server", farewell ? hostOf(service) : "127.0.0.1:" + std::to_string(silentPort)});
            ASSERT_TRUE(screenShows([&](const Screenshot& s) { return blue(at(s, 20, 20)) > red(at(s, 20, 20)) + 40; },
                                    "switch-name-screen"));
            clickAt(NAME_X, NAME_Y);
            ASSERT_TRUE(window_->type("Ugg", 30));
            clickAt(NAME_X, START_Y);
            if (farewell) {
                ASSERT_TRUE(transcriptHas("寒冬已至"));
                // Resting every half; once the hero is dead the continue
                // button plays on.
                for (int half = 0; half < 30; ++half) {
                    key("w");
                    clickAt(NAME_X, CONTINUE_Y);
                }
                ASSERT_TRUE(transcriptHas("保存成功")) << "the end, saved";
                clickAt(NAME_X, CONTINUE_Y);
                clickAt(NAME_X, ACTION_Y);
            }
            std::this_thread::sleep_for(100ms);
            if (closeWindow) ASSERT_TRUE(window_->close());
            else game_->signal(SIGTERM);
            const auto status = game_->waitForExit(smoke::in(30s));
            ::close(silent);
            ASSERT_TRUE(status.has_value()) << "the game ended";
            EXPECT_TRUE(WIFEXITED(*status)) << "signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0);
            EXPECT_EQ(WIFEXITED(*status) ? WEXITSTATUS(*status) : -1, 0);
            game_.reset();
            std::filesystem::remove(transcriptPath());
        }
    }
}

}  // namespace

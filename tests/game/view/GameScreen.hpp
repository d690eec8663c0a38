#pragma once
// A fixture for the game's screens: a headless stage of a chosen size with
// the toolkit on "minLength" as the application root sets it up, the
// game's settings (offline unless a test names a service), and input by
// real pointer and key events.

#include <memory>
#include <string>

#include <unistd.h>

#include "HeadlessStageFixture.hpp"
#include "LoopbackSocket.hpp"
#include "game/app/Settings.hpp"
#include "game/manager/Constants.hpp"
#include "game/manager/GameManager.hpp"
#include "game/model/RandomStreams.hpp"
#include "platform/input/Input.hpp"
#include "vornui/VornTheme.hpp"
#include "vornui/VornUI.hpp"
#include "vornui/utils/ScaleMethod.hpp"

namespace screen_testing {

class GameScreen : public test_support::HeadlessStageFixture {
protected:
    void SetUp() override { open(1136, 640); }
    void TearDown() override {
        close();
        if (silentFd_ >= 0) ::close(silentFd_);
    }

    // A new run of the program on a stage of that size, the player named "小明".
    void open(int width, int height) {
        start(width, height);
        manager::GameManager::setPlayerName("小明");
    }
    // A new run on whatever the local store's file holds.
    void start(int width, int height) {
        HeadlessStageFixture::open(width, height);
        model::seedRandomStreams(11);
        vornui::VornUI::init(stagePtr(),
                             std::make_shared<vornui::VornTheme>(vornui::utils::ScaleMethod::MIN_LENGTH));
        app::Settings::current().offline = true;
        manager::GameManager::init();
        manager::Constants::init();
    }
    // Points the game at a service on this loopback port (set before the
    // screen opens), and takes it online.
    void useService(const std::string& host) {
        app::Settings::current().offline = false;
        manager::GameManager::setRemoteHost(host);
        manager::GameManager::init();
    }
    // A port that takes connections and never answers.
    std::string silentService() {
        int port = 0;
        silentFd_ = test_support::listenOnLoopback(port);
        return "127.0.0.1:" + std::to_string(port);
    }

    platform::Input& input() { return platform::Input::of(stage()); }

    // Lets the clock run (frames, timers, tweens, answers).
    void wait(double ms) { loop().advance(ms); }
    void click(double x, double y) {
        input().pointerMove(x, y);
        input().pointerDown(x, y);
        input().pointerUp(x, y);
        frame();
    }
    // A click in the middle of what the node shows.
    void clickOn(const std::shared_ptr<platform::DisplayObject>& node) {
        frame();
        const platform::Box b = node->boundsIn(&stage());
        click((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    }
    void press(uint32_t keyCode) {
        input().keyDown(keyCode);
        input().keyUp(keyCode);
        frame();
    }
    void type(const std::string& text) {
        input().textInput(text);
        frame();
    }

private:
    int silentFd_ = -1;
};

}  // namespace screen_testing

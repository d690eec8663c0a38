/*
 * Brings the game up in two phases: start prepares the stage at once, then leaves init to a timer,
 * so the stage's loop has to run before the name screen appears. The stage is held weakly, and
 * each phase does nothing once it is gone.
 */
#include "game/Main.hpp"

#include "game/manager/Constants.hpp"
#include "game/manager/GameManager.hpp"
#include "game/view/InputScene.hpp"
#include "platform/core/Callback.hpp"
#include "platform/display/Stage.hpp"
#include "platform/loop/Timer.hpp"
#include "vornui/VornTheme.hpp"
#include "vornui/VornUI.hpp"
#include "vornui/utils/ScaleMethod.hpp"

Main::Main(std::shared_ptr<platform::Stage> stage) : _stage(std::move(stage)) {}

std::shared_ptr<Main> Main::start(const std::shared_ptr<platform::Stage>& stage, double initDelayMs) {
    auto main = std::make_shared<Main>(stage);
    main->prepareStage();
    platform::setTimeout(platform::Callback::bind(main, &Main::init), initDelayMs);
    return main;
}

void Main::prepareStage() {
    auto stage = _stage.lock();
    if (!stage) return;
    stage->setScaleMode(platform::Stage::NO_SCALE);
    stage->setAlign("TL");
    // Touch arrives as single touch points: the runtime's input drives the
    // pointer from the primary finger, which is all the screens use.
    vornui::VornUI::init(stage, std::make_shared<vornui::VornTheme>(vornui::utils::ScaleMethod::MIN_LENGTH));
}

void Main::init() {
    auto stage = _stage.lock();
    if (!stage || _initialized) return;
    // Set before the set-up runs, so that a repeated call returns at the check above and no second
    // name screen is added.
    _initialized = true;
    manager::GameManager::init();
    manager::Constants::init();
    stage->addChild(platform::make<view::InputScene>());
}

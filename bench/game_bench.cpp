// The game's own costs, on the headless backend:
//  - start-up: from a fresh loop to the first composited frame of the name
//    screen, without the application root's one-second wait (goal: under
//    200 ms);
//  - a frame of the game screen mid-game, tribe bobbing around the fire,
//    at 1136 × 640 (goal: under 1 ms median) and 1920 × 1080 (under 2.5 ms),
//    with the share of the window drawn and sent a frame; also at 1136 × 640
//    paced 16.7 ms apart (the web edition's frame is measured against both,
//    bench/web_frame.py);
//  - resident memory after a whole game played by keys (goal: under 100 MB).

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "game/Main.hpp"
#include "game/app/Settings.hpp"
#include "game/manager/Constants.hpp"
#include "game/manager/GameManager.hpp"
#include "game/model/RandomStreams.hpp"
#include "game/view/GameView.hpp"
#include "game/view/InputScene.hpp"
#include "game/view/ui/StoryView.hpp"
#include "platform/backends/HeadlessBackend.hpp"
#include "platform/core/Clock.hpp"
#include "platform/display/Stage.hpp"
#include "platform/input/Input.hpp"
#include "platform/loop/MainLoop.hpp"
#include "vornui/VornTheme.hpp"
#include "vornui/VornUI.hpp"

namespace {

// Resident memory of this process, in MB.
double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) / 1024;
    return 0;
}

void offlineAsPlayer() {
    app::Settings::current().offline = true;
    manager::GameManager::setPlayerName("小明");
    model::seedRandomStreams(7);
}

void BM_StartupToNameScreen(benchmark::State& state) {
    for (auto _ : state) {
        platform::MainLoop loop(std::make_unique<platform::HeadlessBackend>(), 1136, 640);
        state.PauseTiming();
        offlineAsPlayer();  // in the loop's runtime
        state.ResumeTiming();
        auto root = Main::start(loop.stage(), 0);
        while (!root->initialized()) loop.advance(1);
        loop.runFrame();
        benchmark::DoNotOptimize(loop.frameSurface());
    }
}
BENCHMARK(BM_StartupToNameScreen)->Unit(benchmark::kMillisecond)->Iterations(20);

// A game screen after its opening story, the panel closed.
struct RunningGame {
    explicit RunningGame(int width, int height)
        : loop(std::make_unique<platform::HeadlessBackend>(), width, height) {
        offlineAsPlayer();
        loop.stage()->setScaleMode(platform::Stage::NO_SCALE);
        loop.stage()->setAlign("TL");
        vornui::VornUI::init(loop.stage(), std::make_shared<vornui::VornTheme>("minLength"));
        manager::GameManager::init();
        manager::Constants::init();
        screen = platform::make<view::GameView>();
        loop.stage()->addChild(screen);
        loop.runFrame();
        screen->storyView->setVisible(false);
        loop.advance(1000);
    }
    ~RunningGame() {
        screen->preDestroy();
    }
    platform::MainLoop loop;
    std::shared_ptr<view::GameView> screen;
};

// Also reports the share of the window drawn and sent a frame (damage).
void BM_GameFrame(benchmark::State& state) {
    RunningGame game(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    auto& backend = static_cast<platform::HeadlessBackend&>(game.loop.backend());
    double damaged = 0;
    for (auto _ : state) {
        platform::advanceVirtualClock(1000.0 / 60);
        game.loop.runFrame();
        for (const auto& r : backend.lastChanged()) damaged += double(r.width) * r.height;
    }
    state.counters["damaged_%"] = benchmark::Counter(
        100 * damaged / (double(state.range(0)) * double(state.range(1))), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GameFrame)->Args({1136, 640})->Args({1920, 1080})->Args({800, 600})->Args({2560, 1080})->Unit(benchmark::kMicrosecond);

// The same frames 16.7 ms apart in real time, as a window (or a browser's
// animation frames) paces them: the caches have gone cold between.
void BM_GameFramePaced(benchmark::State& state) {
    RunningGame game(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    auto& backend = static_cast<platform::HeadlessBackend&>(game.loop.backend());
    double damaged = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::microseconds(16'667));
        state.ResumeTiming();
        platform::advanceVirtualClock(1000.0 / 60);
        game.loop.runFrame();
        for (const auto& r : backend.lastChanged()) damaged += double(r.width) * r.height;
    }
    state.counters["damaged_%"] = benchmark::Counter(
        100 * damaged / (double(state.range(0)) * double(state.range(1))), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GameFramePaced)->Args({1136, 640})->Iterations(180)->Unit(benchmark::kMicrosecond);

// A whole game played by keys, continuing once the hero has died.
void playAGame(RunningGame& game) {
    auto& input = platform::Input::of(*game.loop.stage());
    const uint32_t keys[] = {view::GameView::KEY_HUNT, view::GameView::KEY_REST, view::GameView::KEY_COLLECT};
    for (int turn = 0; turn < 60 && !game.screen->game().isGameOver; ++turn) {
        input.keyDown(keys[turn % 3]);
        input.keyUp(keys[turn % 3]);
        if (!game.screen->game().hero()->isAlive()) game.screen->onContinue();
        game.loop.advance(300);
    }
}

void BM_MemoryAfterAGame(benchmark::State& state) {
    for (auto _ : state) {
        RunningGame game(1136, 640);
        playAGame(game);
        state.counters["resident_MB"] = residentMegabytes();
    }
}
BENCHMARK(BM_MemoryAfterAGame)->Iterations(1)->Unit(benchmark::kMillisecond);

// Resident memory over many games, each on a fresh loop as a new screen
// follows the last: what stays behind a game shows as growth (measured from
// the tenth game, when the caches have filled).
void BM_MemoryOverGames(benchmark::State& state) {
    const int games = static_cast<int>(state.range(0));
    for (auto _ : state) {
        double atTenth = 0;
        for (int i = 1; i <= games; ++i) {
            RunningGame game(1136, 640);
            playAGame(game);
            if (i == 10) atTenth = residentMegabytes();
        }
        const double last = residentMegabytes();
        state.counters["resident_MB_at_10"] = atTenth;
        state.counters["resident_MB_at_end"] = last;
        state.counters["KB_per_game"] = (last - atTenth) * 1024 / (games - 10);
    }
}
BENCHMARK(BM_MemoryOverGames)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

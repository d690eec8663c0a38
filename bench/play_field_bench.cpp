// The play field's costs: making the ground texture (600 x 600, once per
// game), and one frame of the field at 1136 x 640 with its five buildings
// and ten tribe members bobbing under their name tags, driven as the game
// drives it: the frame loop's update of the field (models followed, bob,
// depth sort), then the composite of the stage.
//
// Goals (medians, one core): the ground under 15 ms; a frame under 0.8 ms.

#include <benchmark/benchmark.h>

#include <memory>

#include "PlayField.hpp"
#include "game/model/RandomStreams.hpp"
#include "game/view/GroundTexture.hpp"
#include "ketrane/manager/UpdateManager.hpp"
#include "platform/backends/HeadlessBackend.hpp"
#include "platform/core/Clock.hpp"
#include "platform/display/Stage.hpp"
#include "platform/loop/MainLoop.hpp"
#include "vornui/VornTheme.hpp"
#include "vornui/VornUI.hpp"

namespace {

void BM_GroundTexture(benchmark::State& state) {
    int32_t seed = 0;
    for (auto _ : state) {
        auto tile = view::GroundTexture::make(0xFFFFFFFF, seed++ % 300);
        benchmark::DoNotOptimize(tile->surface());
    }
}
BENCHMARK(BM_GroundTexture)->Unit(benchmark::kMillisecond);

void BM_PlayFieldFrame(benchmark::State& state) {
    platform::MainLoop loop(std::make_unique<platform::HeadlessBackend>(), 1136, 640);
    model::seedRandomStreams(1);
    loop.stage()->setScaleMode(platform::Stage::NO_SCALE);
    loop.stage()->setAlign("TL");
    // The toolkit as the game starts it: the name tags draw in its passes.
    vornui::VornUI::init(loop.stage(), std::make_shared<vornui::VornTheme>("minLength"));
    test_support::PlayField scene;
    loop.stage()->addChild(scene.field);
    auto frames = platform::make<ketrane::manager::UpdateManager>(loop.stage(), true);
    std::weak_ptr<view::SpaceView> field = scene.field;
    frames->addFun(platform::Callback::lambda([field](double seconds) {
        if (auto f = field.lock()) f->update(seconds);
    }));
    loop.runFrame();
    for (auto _ : state) {
        platform::advanceVirtualClock(1000.0 / 60);
        loop.runFrame();
    }
    frames->destroy();
}
BENCHMARK(BM_PlayFieldFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

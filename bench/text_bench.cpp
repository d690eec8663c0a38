// Long text without break points:
//   - wrapping one unbroken paragraph of N characters in a 600-pixel box
//     (the cost should grow with N, not with its square);
//   - a text area 600 × 400 on a 1136 × 640 stage: 100 KB pasted at once,
//     then 20 characters typed, each with its render pass (goal: all of it
//     under 0.5 s);
//   - a label's text appended to 3 times a pass, each line holding a 64k
//     name, as the game's story grows in a turn (goal: under 50 ms a turn);
//     the same name in every line (as a ghost's story repeats it), or a new
//     one in each line, which has to be shaped anew.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/backends/HeadlessBackend.hpp"
#include "platform/display/Stage.hpp"
#include "platform/input/Input.hpp"
#include "platform/loop/MainLoop.hpp"
#include "platform/text/TextField.hpp"
#include "platform/text/TextLayout.hpp"
#include "vornui/VornTheme.hpp"
#include "vornui/VornUI.hpp"
#include "vornui/components/Label.hpp"
#include "vornui/components/TextArea.hpp"

#include "ToolkitStage.hpp"

namespace {

using platform::make;
using vornui::VornUI;

void BM_WrapUnbrokenParagraph(benchmark::State& state) {
    const std::string text(static_cast<size_t>(state.range(0)), 'a');
    for (auto _ : state) {
        platform::TextLayout layout;
        layout.setWordWrap(true);
        layout.setBoxWidth(600);
        layout.setText(text, platform::TextStyle{});
        benchmark::DoNotOptimize(layout.numLines());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WrapUnbrokenParagraph)
    ->RangeMultiplier(2)
    ->Range(12500, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

using Scene = bench::ToolkitStage;

void BM_PasteAndEditInTextArea(benchmark::State& state) {
    Scene scene;
    const std::string paste(100 * 1024, 'x');
    for (auto _ : state) {
        auto area = make<vornui::components::TextArea>();
        area->setSize(600, 400);
        scene.loop->stage()->addChild(area);
        scene.loop->runFrame();
        scene.input().setFocus(area->textField);
        scene.input().textInput(paste);
        scene.loop->runFrame();
        for (int i = 0; i < 20; ++i) {
            scene.input().textInput("y");
            scene.loop->runFrame();
        }
        benchmark::DoNotOptimize(area->textField->numLines());
        state.PauseTiming();
        area->remove();
        scene.loop->runFrame();
        area.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PasteAndEditInTextArea)->Unit(benchmark::kMillisecond)->Iterations(3);

// Turns of a story panel whose three lines each name a member called `name`
// (or `name` with its line's number and turn's in front, when `newNames`);
// the story grows by a turn each iteration.
void storyTurns(benchmark::State& state, const std::string& name, bool newNames = false) {
    Scene scene;
    auto story = make<vornui::components::Label>(std::string());
    story->setSize(900, 400);
    story->setWordWrap(true);
    story->setMultiline(true);
    scene.loop->stage()->addChild(story);
    int turn = 0;
    for (auto _ : state) {
        ++turn;
        for (int line = 0; line < 3; ++line) {
            const std::string prefix = newNames ? std::string(1, char('a' + line)) + std::to_string(turn) : "";
            story->appendText(prefix + name + " 走进了洞穴。\n");
        }
        scene.loop->runFrame();
    }
}

void BM_StoryTurnWithLongName(benchmark::State& state) {
    storyTurns(state, std::string(64 * 1024, 'n'));
    state.counters["lines_per_turn"] = 3;
}
BENCHMARK(BM_StoryTurnWithLongName)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StoryTurnWithNewLongNames(benchmark::State& state) {
    storyTurns(state, std::string(64 * 1024, 'n'), true);
    state.counters["lines_per_turn"] = 3;
}
BENCHMARK(BM_StoryTurnWithNewLongNames)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same turn with a name of ordinary length, for comparison.
void BM_StoryTurnWithShortName(benchmark::State& state) { storyTurns(state, "石头"); }
BENCHMARK(BM_StoryTurnWithShortName)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

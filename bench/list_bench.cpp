// The toolkit's list at its intended extreme, 10,000 Chinese entries:
//   - building it: the list made with its items, put on a 1136 × 640 stage
//     and the pass that makes, places and lays out every cell (goal: under
//     300 ms);
//   - one frame of scrolling by the wheel: the wheel event, the frame tick
//     (motion step, bar values, which cells show), the render pass and the
//     composite of the stage (goal: under 1 ms; cells outside the box are
//     hidden, so they are not drawn).
// The frame figure is split into the tick with its pass and the composite;
// the heap a cell costs is measured last.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <string>

#include "platform/backends/HeadlessBackend.hpp"
#include "platform/core/Containers.hpp"
#include "platform/display/Stage.hpp"
#include "platform/input/Input.hpp"
#include "platform/loop/MainLoop.hpp"
#include "vornui/VornTheme.hpp"
#include "vornui/VornUI.hpp"
#include "vornui/components/List.hpp"
#include "vornui/components/ListItem.hpp"

#include "ToolkitStage.hpp"

namespace {

using platform::make;
using platform::Value;
using vornui::VornUI;
using vornui::components::List;

constexpr int ITEMS = 10000;
const char* const WORDS[] = {"篝火", "猎场", "木柴", "食物", "冬天", "部落", "洞穴", "石矛"};

Value entries(int count = ITEMS) {
    auto a = platform::makeArray();
    for (int i = 0; i < count; ++i)
        a->push(Value("第" + std::to_string(i + 1) + "条 " + WORDS[i % 8] + WORDS[(i / 8) % 8]));
    return Value(a);
}

struct Scene : bench::ToolkitStage {
    Value items = entries();

    std::shared_ptr<List> build() {
        auto list = make<List>(items);
        list->setSize(1136, 640);
        loop->stage()->addChild(list);
        VornUI::render().renderAll();
        return list;
    }
};

void BM_BuildTenThousandItemList(benchmark::State& state) {
    Scene scene;
    scene.items = entries(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto list = scene.build();
        benchmark::DoNotOptimize(list->cells().size());
        state.PauseTiming();
        list->remove();
        VornUI::render().renderAll();
        list.reset();
        state.ResumeTiming();
    }
    state.counters["cells"] = static_cast<double>(state.range(0));
}
// Smaller lists show how the cost grows.
BENCHMARK(BM_BuildTenThousandItemList)->Arg(1000)->Arg(2000)->Arg(ITEMS)->Unit(benchmark::kMillisecond);

// The wheel turns one notch per frame, changing direction every 100 frames,
// from the middle of the list.
struct Scrolling {
    Scene scene;
    std::shared_ptr<List> list = scene.build();
    long frame = 0;

    Scrolling() {
        list->setScrollY(ITEMS * 60 / 2.0);
        scene.loop->runFrame();
    }
    void wheel() {
        const int delta = (frame++ / 100) % 2 == 0 ? -1 : 1;
        platform::Input::of(*scene.loop).pointerWheel(500, 300, delta);
    }
};

void BM_WheelScrollFrame(benchmark::State& state) {
    Scrolling s;
    for (auto _ : state) {
        s.wheel();
        s.scene.loop->runFrame();
    }
    int shown = 0;
    for (const auto& cell : s.list->cells()) shown += cell->visible() ? 1 : 0;
    state.counters["visible_cells"] = shown;
    state.counters["scrollY"] = s.list->scrollY();
}
BENCHMARK(BM_WheelScrollFrame)->Unit(benchmark::kMicrosecond);

// The same frame without the composite: the tick, the cells' visibility and
// the render pass of the deferred calls.
void BM_WheelScrollTickOnly(benchmark::State& state) {
    Scrolling s;
    for (auto _ : state) {
        s.wheel();
        platform::DisplayObject::broadcastEvent(platform::Event::ENTER_FRAME);
        VornUI::render().renderAll();
    }
}
BENCHMARK(BM_WheelScrollTickOnly)->Unit(benchmark::kMicrosecond);

// The heap a cell costs: bytes in use (mallinfo2) with the 10,000-item list
// built and laid out, less those before it was made, per cell; and the
// heap the list leaves once taken out and dropped (goal: at most 11 KB a
// cell, and nothing left behind).
void BM_HeapPerCell(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        auto list = scene.build();
        const size_t built = mallinfo2().uordblks;
        list->remove();
        VornUI::render().renderAll();
        list.reset();
        const size_t after = mallinfo2().uordblks;
        state.counters["bytes_per_cell"] = static_cast<double>(built - before) / ITEMS;
        state.counters["bytes_left"] = static_cast<double>(after) - static_cast<double>(before);
    }
}
BENCHMARK(BM_HeapPerCell)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

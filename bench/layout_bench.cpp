// The toolkit's layout: a tree of 1,000 containers, six levels deep, with
// anchors, fractions, centres and design units mixed, laid out again
//   - after a resize of the stage (every container's parent resizes, and the
//     scale changes, so every container runs once), and
//   - after a change to one leaf's `left` (only that leaf runs);
// and 100 setter calls on one control before a pass, which cost one layout.
// Each figure is one pass of the deferred-call queue; the counters tell how
// many layouts the pass ran. Goal: under 1 ms for the resize pass on one
// core, and the leaf's pass proportional to the one container it touches.

#include <benchmark/benchmark.h>

#include <deque>
#include <memory>
#include <vector>

#include "platform/backends/HeadlessBackend.hpp"
#include "platform/display/Stage.hpp"
#include "platform/loop/MainLoop.hpp"
#include "vornui/VornTheme.hpp"
#include "vornui/VornUI.hpp"
#include "vornui/components/Container.hpp"
#include "vornui/components/Page.hpp"

namespace {

using platform::make;
using vornui::VornUI;
using vornui::components::Container;

// Counts the layouts that run.
long layouts = 0;

class CountedContainer : public Container {
public:
    explicit CountedContainer(platform::ConstructKey key) : Container(key) {}
    void calcSize() override {
        ++layouts;
        Container::calcSize();
    }
};

// The ways a container of the tree places itself, by its index.
void placeByKind(Container& c, int index) {
    switch (index % 4) {
        case 0:
            c.setPercentWidth(0.9);
            c.setPercentHeight(0.5);
            break;
        case 1:
            c.setLeft(4), c.setRight(4);
            c.setTop(2), c.setBottom(2);
            break;
        case 2:
            c.setPercentLeft(0.1), c.setPercentRight(0.2);
            c.setPercentTop(0.05), c.setHeight(40);
            break;
        default:
            c.setDotWidth(60), c.setDotHeight(30);
            c.setCenterX(0), c.setCenterY(0);
            break;
    }
}

struct Tree {
    std::unique_ptr<platform::MainLoop> loop;
    std::shared_ptr<Container> root;
    std::shared_ptr<Container> leaf;
    size_t containers = 0;

    Tree() {
        loop = std::make_unique<platform::MainLoop>(std::make_unique<platform::HeadlessBackend>(), 1136, 640);
        auto& stage = *loop->stage();
        stage.setScaleMode(platform::Stage::NO_SCALE);
        stage.setAlign("TL");
        VornUI::init(loop->stage(), std::make_shared<vornui::VornTheme>("minLength"));
        root = make<CountedContainer>();
        root->setPercentWidth(1);
        root->setPercentHeight(1);
        stage.addChild(root);
        // Breadth first, four children each, at most six levels, 1,000 in all.
        std::deque<std::pair<std::shared_ptr<Container>, int>> open{{root, 1}};
        containers = 1;
        while (containers < 1000 && !open.empty()) {
            auto [parent, depth] = open.front();
            open.pop_front();
            for (int i = 0; i < 4 && containers < 1000 && depth < 6; ++i) {
                auto child = make<CountedContainer>();
                placeByKind(*child, static_cast<int>(containers));
                parent->addChild(child);
                open.emplace_back(child, depth + 1);
                leaf = child;
                ++containers;
            }
        }
        VornUI::render().renderAll();
    }
};

void BM_LayoutAfterStageResize(benchmark::State& state) {
    Tree tree;
    bool wide = false;
    long ran = 0;
    for (auto _ : state) {
        state.PauseTiming();
        wide = !wide;
        tree.loop->stage()->setWindowSize(wide ? 1280 : 1136, wide ? 720 : 640);
        layouts = 0;
        state.ResumeTiming();
        VornUI::render().renderAll();
        ran = layouts;
    }
    state.counters["containers"] = static_cast<double>(tree.containers);
    state.counters["layouts_per_pass"] = static_cast<double>(ran);
}
BENCHMARK(BM_LayoutAfterStageResize)->Unit(benchmark::kMicrosecond);

void BM_LayoutAfterOneLeafMoves(benchmark::State& state) {
    Tree tree;
    double left = 0;
    long ran = 0;
    for (auto _ : state) {
        layouts = 0;
        tree.leaf->setLeft(left += 1);
        VornUI::render().renderAll();
        ran = layouts;
    }
    state.counters["layouts_per_pass"] = static_cast<double>(ran);
}
BENCHMARK(BM_LayoutAfterOneLeafMoves)->Unit(benchmark::kMicrosecond);

void BM_HundredSettersThenAPass(benchmark::State& state) {
    Tree tree;
    long ran = 0;
    for (auto _ : state) {
        layouts = 0;
        for (int i = 0; i < 100; ++i) {
            switch (i % 4) {
                case 0: tree.leaf->setLeft(i); break;
                case 1: tree.leaf->setTop(i); break;
                case 2: tree.leaf->setPercentWidth(0.01 * i); break;
                default: tree.leaf->setDotHeight(i); break;
            }
        }
        VornUI::render().renderAll();
        ran = layouts;
    }
    state.counters["layouts_per_pass"] = static_cast<double>(ran);
}
BENCHMARK(BM_HundredSettersThenAPass)->Unit(benchmark::kMicrosecond);

}  // namespace

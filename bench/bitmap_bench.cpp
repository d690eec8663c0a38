// The play field's ground texture: a 600 × 600 image built from 5-octave
// stitched Perlin noise, a threshold, a 6 × 3 blur of quality 3, an alpha
// scale, a multiply, grain noise and a subtract. Goal: under 20 ms for the
// whole texture. Each step is also measured on its own.

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/pixels/BitmapData.hpp"
#include "platform/pixels/BitmapFilter.hpp"
#include "platform/pixels/ColorTransform.hpp"

namespace {

using platform::BitmapData;
using platform::make;
using platform::Point;

constexpr int SIZE = 600;
constexpr uint32_t WHITE = 0xFFFFFFFF;

// The blotch layer as it stands after each step.
struct Layers {
    std::shared_ptr<BitmapData> base = make<BitmapData>(SIZE, SIZE, true, WHITE);
    std::shared_ptr<BitmapData> copy = base->clone();

    void perlin(int seed) { copy->perlinNoise(150, 150, 5, seed, true, true, 7, true); }
    void threshold() { copy->threshold(*copy, *copy->rect(), Point(), "<=", 0xFF90FFFF, 0); }
    void blur() { copy->applyFilter(*copy, *copy->rect(), Point(), platform::BlurFilter(6, 3, 3)); }
    void fade() { copy->colorTransform(*copy->rect(), platform::ColorTransform(1, 1, 1, 0.7)); }
    void multiply() { base->draw(*copy, nullptr, nullptr, platform::BlendMode::Multiply); }
    void grain() { copy->noise(123, 0, 48, 7, true); }
    void subtract() { base->draw(*copy, nullptr, nullptr, platform::BlendMode::Subtract); }
};

void BM_GroundTexture(benchmark::State& state) {
    int seed = 0;
    for (auto _ : state) {
        Layers l;
        l.perlin(seed++ % 300);
        l.threshold();
        l.blur();
        l.fade();
        l.multiply();
        l.grain();
        l.subtract();
        benchmark::DoNotOptimize(l.base->surface());
    }
}
BENCHMARK(BM_GroundTexture)->Unit(benchmark::kMillisecond);

// One step, timed alone on layers brought (untimed) to the state that step
// starts from in the texture.
template <int Step>
void BM_Step(benchmark::State& state) {
    int seed = 0;
    std::unique_ptr<Layers> layers;
    for (auto _ : state) {
        state.PauseTiming();
        layers = std::make_unique<Layers>();  // the last one is freed untimed
        Layers& l = *layers;
        l.perlin(seed++ % 300);
        if (Step > 1) l.threshold();
        if (Step > 2) l.blur();
        if (Step > 3) l.fade();
        if (Step > 4) l.multiply();
        if (Step > 5) l.grain();
        state.ResumeTiming();
        switch (Step) {
            case 0: l.perlin(seed % 300); break;
            case 1: l.threshold(); break;
            case 2: l.blur(); break;
            case 3: l.fade(); break;
            case 4: l.multiply(); break;
            case 5: l.grain(); break;
            default: l.subtract(); break;
        }
        benchmark::DoNotOptimize(l.base->surface());
    }
}
BENCHMARK(BM_Step<0>)->Name("Step/PerlinNoise")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step<1>)->Name("Step/Threshold")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step<2>)->Name("Step/Blur")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step<3>)->Name("Step/AlphaScale")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step<4>)->Name("Step/Multiply")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step<5>)->Name("Step/Noise")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step<6>)->Name("Step/Subtract")->Unit(benchmark::kMillisecond);

}  // namespace

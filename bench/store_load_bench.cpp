// Reading a local store's text: the time per key should stay flat as the
// keys grow (the store reads in one pass), where a reader that looks each
// key up in a list grows with the square of their count.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/Json.hpp"

namespace {

std::string storeText(int64_t keys) {
    std::string text = "{";
    for (int64_t i = 0; i < keys; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":\"v\"";
    return text + "}";
}

void BM_ReadStoreText(benchmark::State& state) {
    const std::string text = storeText(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(platform::parseJson(text));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadStoreText)->RangeMultiplier(4)->Range(1 << 10, 80 << 10)->Unit(benchmark::kMillisecond);

}  // namespace

// The writer's table of players' newest game ids grown past 2^20 and 2^21
// players, one insert at a time as submits do: the longest single insert
// is the pause a submit could meet. One table for all (as before) against
// the table split in parts that grow on their own.

#include <benchmark/benchmark.h>
#include <tsl/robin_map.h>

#include <chrono>
#include <cstdint>
#include <random>

#include "leaderboard/sqlite/ShardedIdMap.hpp"

namespace {

constexpr int64_t PLAYERS = (int64_t{1} << 21) + 1000;

template <typename Insert>
void grow(benchmark::State& state, Insert insert) {
    for (auto _ : state) {
        std::mt19937_64 random(42);
        std::chrono::nanoseconds longest{0};
        for (int64_t id = 1; id <= PLAYERS; ++id) {
            const uint64_t hash = random();
            const auto start = std::chrono::steady_clock::now();
            insert(hash, id);
            longest = std::max(longest, std::chrono::steady_clock::now() - start);
        }
        state.counters["longest_insert_ms"] = std::chrono::duration<double, std::milli>(longest).count();
    }
}

void OneTable(benchmark::State& state) {
    grow(state, [map = tsl::robin_map<uint64_t, int64_t>()](uint64_t hash, int64_t id) mutable {
        map.insert_or_assign(hash, id);
    });
}

void TableInParts(benchmark::State& state) {
    grow(state, [map = leaderboard::sqlite::ShardedIdMap()](uint64_t hash, int64_t id) mutable { map.assign(hash, id); });
}

}  // namespace

BENCHMARK(OneTable)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(TableInParts)->Unit(benchmark::kMillisecond)->Iterations(1);

#pragma once
// What the service counts for its operators, shown in the Prometheus text
// format: requests by route and status, their durations as a histogram,
// open connections, storage failures, requests refused by rate limits and
// log lines dropped. Each request thread counts in a block of its own (a
// shared counter would be one cache line for every request of every
// thread); a scrape adds the blocks up.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "leaderboard/PerThread.hpp"

namespace leaderboard {

class Metrics {
public:
    // The gauges read at each scrape.
    struct Gauges {
        std::function<uint64_t()> openConnections;
        std::function<uint64_t()> droppedLogLines;
    };

    Metrics();
    Metrics(const Metrics&) = delete;
    Metrics& operator=(const Metrics&) = delete;

    void setGauges(Gauges gauges) { gauges_ = std::move(gauges); }

    // `path` as routed (decoded, without the query).
    void request(std::string_view path, int status, std::chrono::nanoseconds duration);
    void storageFailed() { storageFailures_.fetch_add(1, std::memory_order_relaxed); }

    // The text a scrape answers with.
    std::string render();

    static constexpr const char* CONTENT_TYPE = "text/plain; version=0.0.4; charset=utf-8";

private:
    static constexpr size_t ROUTES = 4;  // getPlayers, submitPlayer, healthz, other
    static constexpr int FIRST_STATUS = 100;
    static constexpr size_t STATUSES = 500;  // 100 to 599
    // Upper bounds in seconds, as Prometheus names them (le); +Inf after.
    static constexpr std::array<double, 12> BOUNDS = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                      0.05,   0.1,   0.25,   0.5,   1.0,  2.5};

    struct Counts {
        std::array<std::atomic<uint64_t>, ROUTES * STATUSES> requests{};
        std::array<std::atomic<uint64_t>, ROUTES*(BOUNDS.size() + 1)> buckets{};  // not cumulative
        std::array<std::atomic<uint64_t>, ROUTES> nanoseconds{};
    };

    static size_t routeOf(std::string_view path);

    PerThread<Counts> counts_;
    std::atomic<uint64_t> storageFailures_ = 0;
    Gauges gauges_;
};

}  // namespace leaderboard

/*
 * Turns finished requests into counters and writes them out as text. request() picks a route
 * index, then bumps one slot by status, one by duration and a nanosecond total in the calling
 * thread's block, without a lock. render() sums the blocks into plain arrays and prints them,
 * along with the values that are not per thread. gauges_ is read there with no lock, so
 * setGauges() belongs before the first scrape.
 */
#include "leaderboard/metrics/Metrics.hpp"

#include <cstdio>
#include <memory>
#include <vector>

#include "leaderboard/Service.hpp"

namespace leaderboard {

namespace {

// Indexed by what routeOf() returns, so the two must keep the same order.
constexpr std::array<const char*, 4> ROUTE_NAMES = {"getPlayers", "submitPlayer", "healthz", "other"};

// Only the thread that owns a block writes it.
void bump(std::atomic<uint64_t>& counter, uint64_t by = 1) {
    // With one writer per counter, a plain load and store loses no increment and avoids an atomic
    // read-modify-write. The counter is still atomic because render() reads it from another
    // thread.
    counter.store(counter.load(std::memory_order_relaxed) + by, std::memory_order_relaxed);
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

void header(std::string& out, const char* name, const char* type, const char* help) {
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

}  // namespace

Metrics::Metrics() : counts_([] { return std::make_unique<Counts>(); }) {}

// Unknown paths share index 3, so clients cannot add new label values by asking for odd paths.
size_t Metrics::routeOf(std::string_view path) {
    if (path == FETCH_PATH) return 0;
    if (path == SUBMIT_PATH) return 1;
    if (path == HEALTH_PATH) return 2;
    return 3;
}

void Metrics::request(std::string_view path, int status, std::chrono::nanoseconds duration) {
    Counts& c = counts_.get();
    const size_t route = routeOf(path);
    // A status outside 100 to 599 has no slot and is left out here, yet its duration is still
    // counted below. Route 1 with status 429 lands in slot 1 * 500 + 329 = 829.
    if (status >= FIRST_STATUS && status < FIRST_STATUS + static_cast<int>(STATUSES)) {
        bump(c.requests[route * STATUSES + static_cast<size_t>(status - FIRST_STATUS)]);
    }
    const double seconds = std::chrono::duration<double>(duration).count();
    // A bound includes its own value: 0.003 s passes 0.0005, 0.001 and 0.0025 and stops at index 3
    // (0.005). Anything above 2.5 s ends at index 12, the +Inf slot.
    size_t bucket = 0;
    while (bucket < BOUNDS.size() && seconds > BOUNDS[bucket]) ++bucket;
    bump(c.buckets[route * (BOUNDS.size() + 1) + bucket]);
    // A negative duration adds 0, since the cast to unsigned would make it a huge number.
    bump(c.nanoseconds[route], static_cast<uint64_t>(duration.count() > 0 ? duration.count() : 0));
}

std::string Metrics::render() {
    std::vector<uint64_t> requests(ROUTES * STATUSES), buckets(ROUTES * (BOUNDS.size() + 1)), nanoseconds(ROUTES);
    // Threads go on counting during the sum, so the totals are not one snapshot and may differ by
    // requests just ending.
    counts_.forEach([&](Counts& c) {
        for (size_t i = 0; i < requests.size(); ++i) requests[i] += c.requests[i].load(std::memory_order_relaxed);
        for (size_t i = 0; i < buckets.size(); ++i) buckets[i] += c.buckets[i].load(std::memory_order_relaxed);
        for (size_t i = 0; i < ROUTES; ++i) nanoseconds[i] += c.nanoseconds[i].load(std::memory_order_relaxed);
    });
    std::string out;
    header(out, "kaldora_leaderboard_requests_total", "counter", "Requests answered, by route and status.");
    uint64_t rateLimited = 0;
    for (size_t route = 0; route < ROUTES; ++route) {
        for (size_t s = 0; s < STATUSES; ++s) {
            const uint64_t n = requests[route * STATUSES + s];
            // Unused pairs are skipped, or each scrape would carry 2000 lines.
            if (n == 0) continue;
            const int status = FIRST_STATUS + static_cast<int>(s);
            if (status == 429) rateLimited += n;
            out += std::string("kaldora_leaderboard_requests_total{route=\"") + ROUTE_NAMES[route] + "\",status=\"" +
                   std::to_string(status) + "\"} " + std::to_string(n) + "\n";
        }
    }
    header(out, "kaldora_leaderboard_request_duration_seconds", "histogram",
           "Time from a request's first byte to its answer, by route.");
    for (size_t route = 0; route < ROUTES; ++route) {
        const std::string label = std::string("route=\"") + ROUTE_NAMES[route] + "\"";
        // Slots holding 2, 0, 1 are printed as 2, 2, 3. The final value, at +Inf, is also the
        // count, so the two agree.
        uint64_t cumulative = 0;
        for (size_t b = 0; b <= BOUNDS.size(); ++b) {
            cumulative += buckets[route * (BOUNDS.size() + 1) + b];
            const std::string le = b < BOUNDS.size() ? number(BOUNDS[b]) : "+Inf";
            out += "kaldora_leaderboard_request_duration_seconds_bucket{" + label + ",le=\"" + le + "\"} " +
                   std::to_string(cumulative) + "\n";
        }
        out += "kaldora_leaderboard_request_duration_seconds_sum{" + label + "} " +
               number(static_cast<double>(nanoseconds[route]) / 1e9) + "\n";
        out += "kaldora_leaderboard_request_duration_seconds_count{" + label + "} " + std::to_string(cumulative) + "\n";
    }
    const auto single = [&](const char* name, const char* type, const char* help, uint64_t value) {
        header(out, name, type, help);
        out += std::string(name) + " " + std::to_string(value) + "\n";
    };
    single("kaldora_leaderboard_open_connections", "gauge", "Client connections open now.",
           gauges_.openConnections ? gauges_.openConnections() : 0);
    single("kaldora_leaderboard_storage_failures_total", "counter", "Requests the storage failed (answered 503).",
           storageFailures_.load(std::memory_order_relaxed));
    single("kaldora_leaderboard_rate_limited_total", "counter", "Requests refused by a rate limit (429).", rateLimited);
    single("kaldora_leaderboard_log_lines_dropped_total", "counter",
           "Log lines dropped while the log's reader did not keep up.",
           gauges_.droppedLogLines ? gauges_.droppedLogLines() : 0);
    return out;
}

}  // namespace leaderboard

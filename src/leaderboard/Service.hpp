#pragma once
// The service's requests, apart from HTTP itself: routing, rate limits,
// validation, storage and the JSON answers. The HTTP server hands every
// request here, so the same code answers in production, tests and fuzzing.

#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "leaderboard/Log.hpp"
#include "leaderboard/metrics/Metrics.hpp"
#include "leaderboard/RateLimiter.hpp"
#include "leaderboard/Settings.hpp"
#include "leaderboard/Storage.hpp"

namespace manager {
class SWordFilter;
}

namespace leaderboard {

inline constexpr const char* FETCH_PATH = "/game/kaldora/v1.1/getPlayers.php";
inline constexpr const char* SUBMIT_PATH = "/game/kaldora/v1.1/submitPlayer.php";
inline constexpr const char* HEALTH_PATH = "/healthz";

struct ServiceRequest {
    std::string method;
    std::string path;  // decoded, without the query
    std::string query;  // raw, after '?'
    std::string contentType;
    std::string body;
    std::string client;  // the address the rate limits count against
};

struct ServiceReply {
    int status = 200;
    std::string body;  // JSON
    std::vector<std::pair<std::string, std::string>> headers;
};

ServiceReply errorReply(int status, std::string_view reason);

class Service {
public:
    // `metrics`, when given, counts the storage's failures.
    Service(Storage& storage, const manager::SWordFilter& filter, const RateLimits& limits, Log& log,
            Metrics* metrics = nullptr);

    using Answer = std::function<void(ServiceReply reply)>;
    // Runs a task on the thread that asked (its event loop).
    using Resume = std::function<void(std::function<void()> task)>;

    // Answers the request once: at once for reads; for a submit once the
    // game is stored, through `resume` when given (else on the storage's
    // thread, which then also makes the answer). Never raises: every
    // failure becomes a JSON error reply.
    void handle(const ServiceRequest& request, Answer answer, Resume resume = nullptr);
    // The same, waiting for the answer.
    ServiceReply handle(const ServiceRequest& request);

private:
    ServiceReply fetch(const ServiceRequest& request);
    void submit(const ServiceRequest& request, Answer& answer, Resume& resume);
    ServiceReply healthz(const ServiceRequest& request);
    void route(const ServiceRequest& request, Answer& answer, Resume& resume);
    ServiceReply failure(std::exception_ptr error);

    Storage& storage_;
    const manager::SWordFilter& filter_;
    Log& log_;
    Metrics* metrics_;
    RateLimiter fetchLimit_;
    RateLimiter submitLimit_;
    RateLimiter healthzLimit_;
};

}  // namespace leaderboard

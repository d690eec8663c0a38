#pragma once
// The service's requests, apart from HTTP itself: routing, rate limits,
// validation, storage and the JSON answers. The HTTP server hands every
// request here, so the same code answers in production, tests and fuzzing.

#include <string>
#include <utility>
#include <vector>

#include "leaderboard/Log.hpp"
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
    Service(Storage& storage, const manager::SWordFilter& filter, const RateLimits& limits, Log& log);

    // Never raises: every failure becomes a JSON error reply.
    ServiceReply handle(const ServiceRequest& request);

private:
    ServiceReply fetch(const ServiceRequest& request);
    ServiceReply submit(const ServiceRequest& request);
    ServiceReply healthz(const ServiceRequest& request);
    ServiceReply route(const ServiceRequest& request);

    Storage& storage_;
    const manager::SWordFilter& filter_;
    Log& log_;
    RateLimiter fetchLimit_;
    RateLimiter submitLimit_;
    RateLimiter healthzLimit_;
};

}  // namespace leaderboard

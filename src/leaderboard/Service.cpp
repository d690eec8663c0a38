/*
 * Answers the service's requests: handle passes one to route, which checks path, method and rate
 * limit in that order, then either answers a read before returning or passes a submit on. A submit
 * is validated first, then goes to the storage with a callback that builds the reply later.
 * Refusals travel as exceptions, and failure turns them into JSON error replies. Until submit
 * moves the answer callback into the storage's callback, handle is the one to answer a failure;
 * afterwards that callback does.
 */
#include "leaderboard/Service.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <future>

#include "leaderboard/http/Form.hpp"
#include "leaderboard/Replies.hpp"
#include "leaderboard/RequestError.hpp"
#include "leaderboard/Validation.hpp"

namespace leaderboard {

namespace {

// One row of the table in route. The handler and the limiter are member pointers, so one constant
// table serves each Service object.
struct Route {
    std::string_view path;
    std::string_view method;  // GET routes answer HEAD too
    ServiceReply (Service::*read)(const ServiceRequest&);  // null: the submit
    RateLimiter Service::*limit;
};

// Compares the media type alone, without parameters, case or white space:
// "Application/X-WWW-Form-Urlencoded; charset=UTF-8" is accepted. Without a ';' find gives npos
// and substr keeps the whole text.
bool isFormContent(std::string_view contentType) {
    std::string type(contentType.substr(0, contentType.find(';')));
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
    type.erase(std::remove_if(type.begin(), type.end(), [](unsigned char c) { return std::isspace(c); }), type.end());
    return type == "application/x-www-form-urlencoded";
}

}  // namespace

ServiceReply errorReply(int status, std::string_view reason) { return {status, errorJson(reason), {}}; }

// Storage, filter, log and metrics are kept by reference or pointer, so they must outlive the
// service.
Service::Service(Storage& storage, const manager::SWordFilter& filter, const RateLimits& limits, Log& log,
                 Metrics* metrics)
    : storage_(storage),
      filter_(filter),
      log_(log),
      metrics_(metrics),
      fetchLimit_(limits.fetchPerMinute),
      submitLimit_(limits.submitPerMinute),
      healthzLimit_(limits.healthzPerMinute) {}

void Service::handle(const ServiceRequest& request, Answer answer, Resume resume) {
    try {
        route(request, answer, resume);
    } catch (...) {
        if (answer) answer(failure(std::current_exception()));  // else it went to the storage, which answers
    }
}

// No Resume is passed, so a submit's answer comes on the storage's thread; a submit made from that
// thread would wait for itself.
ServiceReply Service::handle(const ServiceRequest& request) {
    std::promise<ServiceReply> reply;
    std::future<ServiceReply> answered = reply.get_future();
    handle(request, [&reply](ServiceReply r) { reply.set_value(std::move(r)); });
    return answered.get();
}

// Only a RequestError's own text reaches the client. The text of storage and other errors goes to
// the log, and the client gets a fixed phrase.
ServiceReply Service::failure(std::exception_ptr error) {
    try {
        std::rethrow_exception(std::move(error));
    } catch (const RequestError& e) {
        return errorReply(e.status(), e.what());
    } catch (const StorageError& e) {
        log_.failure("storage failed", e.what());
        if (metrics_) metrics_->storageFailed();
        return errorReply(503, "storage unavailable");
    } catch (const std::exception& e) {
        log_.failure("request failed", e.what());
        return errorReply(500, "internal error");
    }
}

void Service::route(const ServiceRequest& request, Answer& answer, Resume& resume) {
    // The table names private members, so it has to sit inside a member function.
    static constexpr std::array<Route, 3> ROUTES = {{
        {FETCH_PATH, "GET", &Service::fetch, &Service::fetchLimit_},
        {SUBMIT_PATH, "POST", nullptr, &Service::submitLimit_},
        {HEALTH_PATH, "GET", &Service::healthz, &Service::healthzLimit_},
    }};
    const auto route = std::find_if(ROUTES.begin(), ROUTES.end(), [&](const Route& r) { return r.path == request.path; });
    if (route == ROUTES.end()) return answer(errorReply(404, "unknown path"));
    const bool get = route->method == "GET";
    if (request.method != route->method && !(get && request.method == "HEAD")) {
        ServiceReply reply = errorReply(405, "method not allowed");
        reply.headers.emplace_back("Allow", get ? "GET, HEAD" : "POST");
        return answer(std::move(reply));
    }
    // The limiter is asked after the path and method checks, so a 404 or 405 never reaches it, and
    // before validation, so a malformed submit has already gone through it.
    RateLimiter& limit = this->*(route->limit);
    if (!limit.allow(request.client)) {
        ServiceReply reply = errorReply(429, "too many requests");
        reply.headers.emplace_back("Retry-After", std::to_string(limit.retryAfterSeconds()));
        return answer(std::move(reply));
    }
    if (!route->read) return submit(request, answer, resume);
    answer((this->*(route->read))(request));
}

ServiceReply Service::fetch(const ServiceRequest& request) {
    const FetchRange range = parseFetchRange(request.query);
    return {200, playersJson(storage_.newestPlayers(range.start, range.length)), {}};
}

// Everything that can refuse the request raises before the game is handed
// on; after that only the storage's call back answers. The storage's
// thread does no more than hand the statistics back: it is the one thread
// every submit goes through.
void Service::submit(const ServiceRequest& request, Answer& answer, Resume& resume) {
    if (!isFormContent(request.contentType)) {
        throw RequestError(415, "the body must be application/x-www-form-urlencoded");
    }
    const Submission game = validateSubmission(parseForm(request.body), filter_);
    Storage::Stored done = [this, answer = std::move(answer), resume](std::exception_ptr error,
                                                                      const Statistics& statistics) {
        // The task may run after the storage's callback has returned, so it holds copies of the
        // error and the statistics, not references.
        auto reply = [this, answer, error, statistics] {
            try {
                // Rethrowing lets failure pick the status: a StorageError becomes 503.
                if (error) std::rethrow_exception(error);
                answer({200, statisticsJson(statistics), {}});
            } catch (...) {
                answer(failure(std::current_exception()));
            }
        };
        if (resume) resume(std::move(reply));
        else reply();
    };
    storage_.storeLater(game, std::move(done));
}

// Failing storage still gets the full JSON body, with 503 in place of 200.
ServiceReply Service::healthz(const ServiceRequest&) {
    const StorageHealth health = storage_.health();
    return {health.ok ? 200 : 503, healthJson(health), {}};
}

}  // namespace leaderboard

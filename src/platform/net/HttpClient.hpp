#pragma once
// The HTTP transfers of a runtime (see Runtime), on libcurl's multi
// interface.
//
// Nothing here blocks the loop: start() only queues a transfer, and poll()
// moves every transfer on as far as its sockets allow and then delivers
// what happened. The main loop polls its runtime's client once per turn, so
// every callback arrives on the loop's thread between frames, never from
// inside start() or cancel(). A transfer that is cancelled, even from inside
// a callback of the same poll(), delivers nothing more. Each callback runs
// through the error boundary: one that throws costs the other transfers of
// the same poll nothing.
//
// Only http and https are spoken, also after a redirect, so a URL from
// outside cannot make the client read a local file or another protocol.

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/URLRequest.hpp"

namespace platform {

// One request as the client sends it.
struct HttpTransfer {
    std::string url;
    std::string method = URLRequest::GET;
    std::string body;  // sent with a POST
    std::vector<URLRequestHeader> headers;
    long connectTimeoutMs = 10000;
    long timeoutMs = 0;  // the whole transfer; 0: no limit
    // The most body bytes taken; a longer answer (announced or as it
    // streams in) is cancelled and ends with ANSWER_TOO_LARGE. 0: no limit.
    uint64_t maxBodyBytes = 0;
};

// How it ended.
struct HttpAnswer {
    int32_t status = 0;  // the final answer's status; 0 when none came
    std::string body;    // bytes
    std::vector<URLRequestHeader> headers;  // of the final answer
    int32_t errorCode = 0;  // libcurl's code; 0 when the transfer worked
    std::string errorText;
};

struct HttpHandlers {
    // Body bytes so far and the announced length (0 when not announced);
    // called after each poll() that brought bytes.
    std::function<void(uint64_t loaded, uint64_t total)> progress;
    // Once, last.
    std::function<void(HttpAnswer)> finished;
};

// A service of the runtime, polled by its loop (see Polled).
class HttpClient {
public:
    using Id = uint64_t;
    // The error code of an answer cut at maxBodyBytes (libcurl's own code
    // for a file above its maximum size).
    static constexpr int32_t ANSWER_TOO_LARGE = 63;

    // The current runtime's client.
    static HttpClient& instance();
    // Made by the runtime (Runtime::service); use instance().
    HttpClient();
    // Drops the transfers unannounced.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Queues a transfer. A transfer that cannot even be set up reports its
    // failure from the next poll() like any other. Ids are never 0 and
    // unique in the process, so cancelling in another runtime's client
    // touches nothing.
    Id start(HttpTransfer transfer, HttpHandlers handlers);
    // Drops the transfer and its connection; unknown ids are ignored.
    void cancel(Id id);
    // Cancels every transfer; false when none was under way. As
    // TimerQueue::dropAll, their handlers go once the client is empty.
    bool cancelAll();
    bool active(Id id) const { return transfers_.contains(id); }
    size_t pending() const { return transfers_.size(); }

    // Non-blocking: performs, then delivers progress and endings.
    void poll();
    // Blocks up to maxMs until a transfer's socket is ready (or returns at
    // once when libcurl wants to be called sooner).
    void wait(int maxMs);

    // For programs without a main loop (the terminal edition) and tests:
    // polls, runs the timers that are due on the runtime's clock and waits
    // on the sockets, until done() holds; false when it still does not after
    // maxRealMs of real time, or when nothing is left that could change it.
    // Never call it from inside a loop's callback.
    bool runUntil(const std::function<bool()>& done,
                  double maxRealMs = std::numeric_limits<double>::infinity());

#ifdef __EMSCRIPTEN__
    // The web edition's page hands a transfer's ending here (status 0: no
    // answer, error says why); poll() delivers it.
    void takeEnding(Id id, int32_t status, std::vector<URLRequestHeader> headers, std::string body, std::string error);
#endif

private:
    struct Transfer;
    class PolledClient;

    void setUp(Transfer& t, const HttpTransfer& request);
    void deliverProgress();
    void finish(Id id, int code);

    void* multi_;  // CURLM*
    std::map<Id, std::unique_ptr<Transfer>> transfers_;
    bool polling_ = false;
    std::unique_ptr<PolledClient> polled_;  // its entry in the loop's polled services
};

}  // namespace platform

// The HTTP client of the web edition (built instead of HttpClient.cpp): the
// browser's fetch() carries each transfer, same origin as the page, and the
// page's script hands the endings back through kaldora_http_*. As on the
// desktop, nothing is delivered from inside start() or cancel(): endings
// wait for the next poll(), which the main loop runs every turn.

#include <emscripten.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/ErrorBoundary.hpp"
#include "platform/core/Runtime.hpp"
#include "platform/loop/Polled.hpp"
#include "platform/net/HttpClient.hpp"

namespace platform {

// The browser gives no libcurl codes: a transfer that got no answer at all
// ends with libcurl's "could not connect" code, so callers see the same
// failure as on the desktop.
constexpr int32_t NO_ANSWER = 7;

struct HttpClient::Transfer {
    HttpHandlers handlers;
    uint64_t maxBodyBytes = 0;
    bool ended = false;
    HttpAnswer answer;
};

namespace {

// Transfers by id across the runtimes' clients, for the endings the page
// hands back (an id whose client died is dropped).
std::map<HttpClient::Id, HttpClient*>& owners() {
    static std::map<HttpClient::Id, HttpClient*> table;
    return table;
}

// The page's script: fetch(), then kaldora_http_end with the status, the
// headers as "name: value\r\n" lines and the body, or with status 0 and a
// reason. A cancelled transfer is aborted.
EM_JS(void, kaldora_fetch_start, (double id, const char* method, const char* url, const char* headers, const char* body,
                                   int bodyLength, int timeoutMs), {
    Module.kaldoraFetch(id, UTF8ToString(method), UTF8ToString(url), UTF8ToString(headers),
                        HEAPU8.slice(body, body + bodyLength), timeoutMs);
});
EM_JS(void, kaldora_fetch_abort, (double id), { Module.kaldoraFetchAbort(id); });

}  // namespace

// The client as its runtime's loop sees it: polled every turn, busy while
// transfers are under way.
class HttpClient::PolledClient final : public Polled {
public:
    explicit PolledClient(HttpClient& client)
        : client_(client), services_(Runtime::current().service<PolledServices>()) {
        services_.add(*this);
    }
    ~PolledClient() override { services_.remove(*this); }
    PolledClient(const PolledClient&) = delete;
    PolledClient& operator=(const PolledClient&) = delete;
    void poll() override { client_.poll(); }
    bool busy() const override { return client_.pending() > 0; }

private:
    HttpClient& client_;
    PolledServices& services_;
};

HttpClient& HttpClient::instance() { return Runtime::current().service<HttpClient>(); }

HttpClient::HttpClient() : multi_(nullptr) {
    polled_ = std::make_unique<PolledClient>(*this);
    Runtime::current().dropOnTeardown([this] { return cancelAll(); });
}

HttpClient::~HttpClient() {
    polled_.reset();
    cancelAll();
}

bool HttpClient::cancelAll() {
    if (transfers_.empty()) return false;
    auto transfers = std::move(transfers_);
    transfers_.clear();
    for (const auto& [id, t] : transfers) {
        owners().erase(id);
        if (!t->ended) kaldora_fetch_abort(static_cast<double>(id));
    }
    return true;
}

HttpClient::Id HttpClient::start(HttpTransfer request, HttpHandlers handlers) {
    static Id lastId = 0;
    const Id id = ++lastId;
    auto t = std::make_unique<Transfer>();
    t->handlers = std::move(handlers);
    t->maxBodyBytes = request.maxBodyBytes;
    std::string headers;
    for (const auto& h : request.headers) headers += h.name + ": " + h.value + "\r\n";
    transfers_.emplace(id, std::move(t));
    owners()[id] = this;
    const bool post = request.method == URLRequest::POST;
    kaldora_fetch_start(static_cast<double>(id), post ? "POST" : "GET", request.url.c_str(), headers.c_str(),
                        post ? request.body.data() : "", post ? static_cast<int>(request.body.size()) : 0,
                        static_cast<int>(request.timeoutMs));
    return id;
}

void HttpClient::setUp(Transfer&, const HttpTransfer&) {}

void HttpClient::cancel(Id id) {
    auto it = transfers_.find(id);
    if (it == transfers_.end()) return;
    if (!it->second->ended) kaldora_fetch_abort(static_cast<double>(id));
    owners().erase(id);
    transfers_.erase(it);
}

void HttpClient::poll() {
    if (polling_) return;
    polling_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{polling_};
    std::vector<Id> ended;
    for (const auto& [id, t] : transfers_)
        if (t->ended) ended.push_back(id);
    deliverProgress();
    for (Id id : ended) finish(id, 0);
}

void HttpClient::deliverProgress() {
    std::vector<Id> ids;
    for (const auto& [id, t] : transfers_)
        if (t->ended && t->handlers.progress) ids.push_back(id);
    for (Id id : ids) {
        auto it = transfers_.find(id);
        if (it == transfers_.end()) continue;
        auto progress = it->second->handlers.progress;
        const uint64_t size = it->second->answer.body.size();
        if (size > 0) guarded("HTTP progress handler", [&] { progress(size, size); });
    }
}

void HttpClient::finish(Id id, int) {
    auto it = transfers_.find(id);
    if (it == transfers_.end()) return;
    std::unique_ptr<Transfer> t = std::move(it->second);
    transfers_.erase(it);
    owners().erase(id);
    HttpAnswer answer = std::move(t->answer);
    if (t->maxBodyBytes > 0 && answer.body.size() > t->maxBodyBytes) {
        answer.body.clear();
        answer.errorCode = ANSWER_TOO_LARGE;
        answer.errorText = "the answer is larger than " + std::to_string(t->maxBodyBytes) + " bytes";
    }
    auto finished = std::move(t->handlers.finished);
    t.reset();
    if (finished) guarded("HTTP completion handler", [&] { finished(std::move(answer)); });
}

// The browser cannot be waited on: the loop's next animation frame polls.
void HttpClient::wait(int) {}

bool HttpClient::runUntil(const std::function<bool()>& done, double) {
    poll();
    return done();
}

void HttpClient::takeEnding(Id id, int32_t status, std::vector<URLRequestHeader> headers, std::string body,
                            std::string error) {
    auto it = transfers_.find(id);
    if (it == transfers_.end()) return;
    Transfer& t = *it->second;
    t.ended = true;
    t.answer.status = status;
    t.answer.headers = std::move(headers);
    t.answer.body = std::move(body);
    if (status == 0) {
        t.answer.errorCode = NO_ANSWER;
        t.answer.errorText = error.empty() ? "no answer" : error;
    }
}

}  // namespace platform

namespace {

std::vector<platform::URLRequestHeader> headerLines(const std::string& text) {
    std::vector<platform::URLRequestHeader> headers;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        const size_t colon = line.find(": ");
        if (colon != std::string::npos) headers.push_back({line.substr(0, colon), line.substr(colon + 2)});
        at = end + 2;
    }
    return headers;
}

}  // namespace

extern "C" {

// The transfer's answer (status > 0) or its failure (status 0, error says why).
EMSCRIPTEN_KEEPALIVE void kaldora_http_end(double id, int status, const char* headers, const char* body,
                                           int bodyLength, const char* error) {
    platform::HttpClient::Id key = static_cast<platform::HttpClient::Id>(id);
    auto owner = platform::owners().find(key);
    if (owner == platform::owners().end()) return;
    owner->second->takeEnding(key, status, headerLines(headers), std::string(body, static_cast<size_t>(bodyLength)),
                              error);
}
}

/*
 * Drives HTTP transfers on one libcurl multi handle, each held in a map under its id together with
 * all the memory libcurl points into. start() configures a transfer and stores it even when setup
 * fails; poll() lets libcurl work, collects the endings, then reports progress and finally
 * completions. Callbacks may start or cancel transfers, so the delivery steps work from copied ids
 * and look each one up again. runUntil() repeats poll(), due timers and a bounded wait for callers
 * without a loop.
 */
#include "platform/net/HttpClient.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/core/Clock.hpp"
#include "platform/core/ErrorBoundary.hpp"
#include "platform/core/Runtime.hpp"
#include "platform/net/PolledHttpClient.hpp"
#include "platform/loop/Timer.hpp"

namespace platform {

namespace {

constexpr long MAX_REDIRECTS = 5;
// The header spells the number out without including curl's headers; this stops the build if the
// two ever differ.
static_assert(HttpClient::ANSWER_TOO_LARGE == CURLE_FILESIZE_EXCEEDED);
// Caps each sleep in runUntil(), so done() is asked again regularly even when no socket or timer
// stirs.
constexpr int LONGEST_IDLE_WAIT_MS = 50;

CURLM* multiOf(void* m) { return static_cast<CURLM*>(m); }

std::string trimmed(std::string_view text) {
    const char* space = " \t\r\n";
    const size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(space) - first + 1));
}

}  // namespace

// Holds what libcurl uses by address while sending and receiving: the body, the header list, the
// error buffer and the object itself. It must therefore not move, which is why the map stores it
// through a unique_ptr.
struct HttpClient::Transfer {
    Id id = 0;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    bool added = false;
    curl_slist* headerList = nullptr;
    std::string requestBody;  // libcurl reads it while sending
    HttpHandlers handlers;
    HttpAnswer answer;
    // The body size last given to the progress handler.
    uint64_t reported = 0;
    uint64_t maxBodyBytes = 0;
    bool tooLarge = false;
    // Set when the transfer never joined the multi handle; poll() turns it into an ending, as
    // libcurl will send no message for it.
    std::optional<CURLcode> setupFailure;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // The easy handle must leave the multi handle before its cleanup, and the header list is freed
    // last because libcurl does not copy it.
    ~Transfer() {
        if (easy && added) curl_multi_remove_handle(multi, easy);
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headerList);
    }

    // Returning less than was given makes libcurl stop the transfer.
    static size_t onBody(char* data, size_t size, size_t count, void* self) {
        auto& t = *static_cast<Transfer*>(self);
        const size_t n = size * count;
        // The limit itself is still allowed: with a limit of 100 and 90 bytes held, a block of 10
        // is kept and one of 20 stops the transfer. libcurl reports that stop as a plain write
        // error, so tooLarge records the real cause for finish().
        if (t.maxBodyBytes > 0 && t.answer.body.size() + n > t.maxBodyBytes) {
            t.tooLarge = true;
            return 0;
        }
        t.answer.body.append(data, n);
        return n;
    }

    // Header lines of every answer pass here; a status line starts a new
    // answer (after a redirect), so only the final one's headers remain.
    static size_t onHeader(char* data, size_t size, size_t count, void* self) {
        auto& headers = static_cast<Transfer*>(self)->answer.headers;
        const std::string_view line(data, size * count);
        if (line.starts_with("HTTP/")) {
            headers.clear();
        } else if (const size_t colon = line.find(':'); colon != std::string_view::npos) {
            // Splits at the first colon, so a value may contain more of them, as a URL does. Lines
            // without a colon, such as the blank one that ends the headers, are passed over.
            headers.push_back({trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1))});
        }
        // Skipped lines must count as taken too, or libcurl would abort the transfer.
        return size * count;
    }
};

HttpClient& HttpClient::instance() { return Runtime::current().service<HttpClient>(); }

HttpClient::HttpClient() {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("libcurl cannot start");
    multi_ = curl_multi_init();
    if (!multi_) {
        // The destructor does not run when a constructor throws, so the global start is undone
        // here.
        curl_global_cleanup();
        throw std::runtime_error("libcurl cannot start");
    }
    polled_ = std::make_unique<PolledClient>(*this);
    Runtime::current().dropOnTeardown([this] { return cancelAll(); });
}

HttpClient::~HttpClient() {
    polled_.reset();
    transfers_.clear();  // their handles leave the multi handle first
    curl_multi_cleanup(multiOf(multi_));
    curl_global_cleanup();
}

HttpClient::Id HttpClient::start(HttpTransfer request, HttpHandlers handlers) {
    auto t = std::make_unique<Transfer>();
    // Counting up before use makes the first id 1, which keeps 0 free.
    static Id lastId = 0;  // shared by the runtimes' clients
    t->id = ++lastId;
    t->multi = multiOf(multi_);
    t->handlers = std::move(handlers);
    t->easy = curl_easy_init();
    if (!t->easy) {
        t->setupFailure = CURLE_FAILED_INIT;
    } else {
        setUp(*t, request);
        if (!t->setupFailure) {
            // Only a handle that really joined is marked, since the destructor removes marked ones
            // from the multi handle.
            if (curl_multi_add_handle(t->multi, t->easy) == CURLM_OK) t->added = true;
            else t->setupFailure = CURLE_FAILED_INIT;
        }
    }
    const Id id = t->id;
    transfers_.emplace(id, std::move(t));
    return id;
}

void HttpClient::setUp(Transfer& t, const HttpTransfer& request) {
    CURL* e = t.easy;
    // Leads poll() from a finished easy handle back to its Transfer.
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
    // Negative times become 0, which means libcurl's default for connecting but no limit for the
    // whole transfer below.
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, std::max(0L, request.connectTimeoutMs));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, std::max(0L, request.timeoutMs));
    t.maxBodyBytes = request.maxBodyBytes;
    // An announced length above the limit ends the transfer before the body.
    if (request.maxBodyBytes > 0)
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    for (const auto& h : request.headers) t.headerList = curl_slist_append(t.headerList, (h.name + ": " + h.value).c_str());
    if (request.method == URLRequest::POST) {
        // libcurl keeps only a pointer to the posted bytes, and the request is gone once start()
        // returns, so the transfer needs its own copy. The explicit size below lets the body
        // contain zero bytes.
        t.requestBody = request.body;
        // No "100-continue" round trip: the bodies are small.
        t.headerList = curl_slist_append(t.headerList, "Expect:");
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.requestBody.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.requestBody.size()));
    } else {
        // Any method other than POST is sent as a GET, without the body.
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    // Set after the last append, because the first append changes the list's head from null.
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);
    if (curl_easy_setopt(e, CURLOPT_URL, request.url.c_str()) != CURLE_OK) t.setupFailure = CURLE_URL_MALFORMAT;
}

void HttpClient::cancel(Id id) { transfers_.erase(id); }

bool HttpClient::cancelAll() {
    if (transfers_.empty()) return false;
    // The handlers are destroyed with this local, after the map has been emptied; code run by
    // their destructors then finds no transfers here. A moved-from map is not guaranteed to be
    // empty, hence the clear().
    auto transfers = std::move(transfers_);
    transfers_.clear();
    return true;
}

void HttpClient::poll() {
    if (polling_) return;  // a callback of this poll asked for another
    polling_ = true;
    // Lowers the flag on every way out, an exception included; otherwise later polls would return
    // at once.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{polling_};

    int running = 0;
    curl_multi_perform(multiOf(multi_), &running);
    // Endings are read before any callback runs: a callback may start new
    // transfers, whose handles could reuse a finished one's address.
    std::vector<std::pair<Id, int>> ended;
    for (const auto& [id, t] : transfers_)
        if (t->setupFailure) ended.emplace_back(id, *t->setupFailure);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multiOf(multi_), &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
        if (t) ended.emplace_back(t->id, msg->data.result);
    }
    // Progress goes first, so the last bytes of a finished transfer are reported before its
    // completion. An ending whose transfer a callback cancels meanwhile is no longer found by
    // finish().
    deliverProgress();
    for (const auto& [id, code] : ended) finish(id, code);
}

void HttpClient::deliverProgress() {
    // Callbacks may add or erase map entries, so the loop runs over copied ids. Transfers started
    // by a callback wait for the next poll().
    std::vector<Id> ids;
    for (const auto& [id, t] : transfers_) ids.push_back(id);
    for (Id id : ids) {
        auto it = transfers_.find(id);
        if (it == transfers_.end()) continue;  // cancelled by an earlier callback
        Transfer& t = *it->second;
        const uint64_t loaded = t.answer.body.size();
        // After 300 reported bytes, a body of 500 calls the handler with 500, and the next poll
        // without new bytes stays silent. A transfer that failed in setup has 0 bytes and stops
        // here, so its possibly null handle is not queried.
        if (loaded <= t.reported || !t.handlers.progress) continue;
        t.reported = loaded;
        curl_off_t length = -1;
        curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        auto progress = t.handlers.progress;  // the call may cancel the transfer
        const uint64_t total = length > 0 ? static_cast<uint64_t>(length) : 0;
        guarded("HTTP progress handler", [&] { progress(loaded, total); });
    }
}

// Takes the transfer out of the map before calling the handler, so active() is already false for
// the caller and the handler may freely start another.
void HttpClient::finish(Id id, int code) {
    auto it = transfers_.find(id);
    if (it == transfers_.end()) return;
    std::unique_ptr<Transfer> t = std::move(it->second);
    transfers_.erase(it);
    long status = 0;
    if (t->easy) curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    HttpAnswer answer = std::move(t->answer);
    answer.status = static_cast<int32_t>(status);
    answer.errorCode = code;
    // Two routes lead here: onBody() cut the stream, or libcurl refused the announced length. Both
    // end with the same code, and the status is kept.
    if (t->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        answer.body.clear();  // a cut answer is no answer
        answer.errorCode = ANSWER_TOO_LARGE;
        answer.errorText = "the answer is larger than " + std::to_string(t->maxBodyBytes) + " bytes";
    } else if (code != CURLE_OK) {
        // The buffer holds libcurl's more detailed message when it wrote one; the general text for
        // the code stands in otherwise.
        answer.errorText = t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(static_cast<CURLcode>(code));
    }
    auto finished = std::move(t->handlers.finished);
    // Frees the handle before the handler runs; the answer and the handler were moved out first.
    t.reset();
    if (finished) guarded("HTTP completion handler", [&] { finished(std::move(answer)); });
}

// Unlike curl_multi_wait, curl_multi_poll sleeps out the time even with no sockets to watch, so
// runUntil() does not spin while only a timer is pending.
void HttpClient::wait(int maxMs) { curl_multi_poll(multiOf(multi_), nullptr, 0, std::max(0, maxMs), nullptr); }

bool HttpClient::runUntil(const std::function<bool()>& done, double maxRealMs) {
    using Clock = std::chrono::steady_clock;
    const auto begin = Clock::now();
    for (;;) {
        poll();
        TimerQueue::instance().runDue(milliseconds());
        // Asked after the transfers and timers but before the time check, so even a limit of 0
        // gets one full round.
        if (done()) return true;
        const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        if (elapsed >= maxRealMs) return false;
        const double untilTimer = TimerQueue::instance().nextDue() - milliseconds();
        // A virtual clock stands still here, so then only transfers can help.
        if (transfers_.empty() && (isVirtualClock() || !std::isfinite(untilTimer))) return false;
        // With a timer due in 12.3 ms and 500 ms left, the wait is 13 ms; rounding up avoids
        // waking just before the timer. An overdue timer gives a negative time, which becomes 0.
        const double longest = std::min({untilTimer, maxRealMs - elapsed, double(LONGEST_IDLE_WAIT_MS)});
        wait(static_cast<int>(std::ceil(std::max(0.0, longest))));
    }
}

}  // namespace platform

#pragma once
// Loads one URL at a time over HTTP and reports as events, all sent from
// the HTTP client's poll() on the loop's thread, never from load():
//   "progress"   (ProgressEvent) after body bytes arrived: loaded and total
//                (0 when the server announced no length);
//   "httpStatus" (HTTPStatusEvent) once the answer is in, before the end;
//   "complete"   (Event) for an answer with a status below 400;
//   "ioError"    (IOErrorEvent) for a network failure, with libcurl's text
//                and its error code as the id, and for an answer with a
//                status of 400 or more, with the text "HTTP status N" and
//                the status as the id (so ids from 400 on are statuses).
// A new load() drops the request still running, and close() cancels it:
// neither sends anything for the dropped request.
//
// Make loaders with make<URLLoader>(): the client's calls reach a loader
// through a weak reference, and a loader that dies cancels its request.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/EventDispatcher.hpp"
#include "platform/net/HttpClient.hpp"
#include "platform/net/URLRequest.hpp"

namespace platform {

struct URLLoaderDataFormat {
    static constexpr const char* TEXT = "text";
    static constexpr const char* BINARY = "binary";
};

class URLLoader : public EventDispatcher {
    PLATFORM_REFLECTED(URLLoader)
public:
    URLLoader() = default;
    ~URLLoader() override;

    const std::string& dataFormat() const { return dataFormat_; }
    // "text" or "binary"; anything else raises ArgumentError.
    void setDataFormat(const std::string& format);
    // Limits of each request, in milliseconds: connecting (10000 by
    // default) and the whole transfer (0 by default: none).
    double connectTimeout() const { return connectTimeoutMs_; }
    void setConnectTimeout(double ms) { connectTimeoutMs_ = ms; }
    double timeout() const { return timeoutMs_; }
    void setTimeout(double ms) { timeoutMs_ = ms; }
    // The largest answer body taken, in bytes (1 MiB by default; 0: no
    // limit). A larger one is cancelled and reported as one "ioError" with
    // the id HttpClient::ANSWER_TOO_LARGE; its bytes are not kept. Applies
    // from the next load().
    static constexpr uint64_t DEFAULT_MAX_ANSWER_BYTES = uint64_t(1) << 20;
    uint64_t maxAnswerBytes() const { return maxAnswerBytes_; }
    void setMaxAnswerBytes(uint64_t bytes) { maxAnswerBytes_ = bytes; }

    void load(const URLRequest& request);
    void close();
    // A request is running.
    bool busy() const { return transfer_ != 0; }

    // The answer as text in the text format; null in the binary format,
    // whose answer is read with bytes().
    Value data() const;
    // The answer's body bytes, whatever the format.
    const std::string& bytes() const { return body_; }
    double bytesLoaded() const { return bytesLoaded_; }
    double bytesTotal() const { return bytesTotal_; }
    // The final answer's status and headers; 0 and none before it.
    int32_t status() const { return status_; }
    const std::vector<URLRequestHeader>& responseHeaders() const { return headers_; }
    // The value of a header of the answer (any case), "" when absent.
    std::string responseHeader(std::string_view name) const;

private:
    void onProgress(uint64_t loaded, uint64_t total);
    void onFinished(HttpAnswer answer);
    void reset();

    std::string dataFormat_ = URLLoaderDataFormat::TEXT;
    double connectTimeoutMs_ = 10000;
    double timeoutMs_ = 0;
    uint64_t maxAnswerBytes_ = DEFAULT_MAX_ANSWER_BYTES;
    HttpClient::Id transfer_ = 0;
    uint64_t generation_ = 0;  // counts load() and close(), which end the answer being sent
    std::string body_;
    double bytesLoaded_ = 0;
    double bytesTotal_ = 0;
    int32_t status_ = 0;
    std::vector<URLRequestHeader> headers_;
};

}  // namespace platform

/*
 * Turns a request into a transfer of the HTTP client and the client's callbacks into events.
 * load() ends what was running, clears the old answer and starts the transfer; later the client's
 * poll() reaches onProgress() and onFinished(), which store what arrived before they dispatch. A
 * listener may call load() or close() in the middle of this, so generation_ tells onFinished()
 * whether the answer it is reporting is still the current one.
 */
#include "platform/net/URLLoader.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/net/HTTPStatusEvent.hpp"
#include "platform/net/IOErrorEvent.hpp"
#include "platform/net/ProgressEvent.hpp"

namespace platform {

namespace {

constexpr int32_t FIRST_ERROR_STATUS = 400;

// NaN, infinity, zero and negative values become 0, which means no limit for the whole transfer.
// Fractions are cut off: 1500.9 gives 1500.
long asMilliseconds(double ms) { return std::isfinite(ms) && ms > 0 ? static_cast<long>(ms) : 0; }

// Names of different length never match, because both ends are given to std::equal. The characters
// are taken as unsigned, since std::tolower is undefined for negative values.
bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

const ClassRecord& URLLoader::staticClass() {
    static const ClassRecord& r = ClassBuilder<URLLoader>("platform::URLLoader")
                                      .base<EventDispatcher>()
                                      .property("dataFormat", &URLLoader::dataFormat, &URLLoader::setDataFormat)
                                      .property("data", &URLLoader::data)
                                      .property("bytesLoaded", &URLLoader::bytesLoaded)
                                      .property("bytesTotal", &URLLoader::bytesTotal)
                                      .method("close", &URLLoader::close)
                                      .defaultConstructor()
                                      .build();
    return r;
}

// Without a running transfer the id is 0, which the client never hands out, so the call does
// nothing.
URLLoader::~URLLoader() { HttpClient::instance().cancel(transfer_); }

void URLLoader::setDataFormat(const std::string& format) {
    if (format != URLLoaderDataFormat::TEXT && format != URLLoaderDataFormat::BINARY)
        throw ArgumentError("URLLoader: the data format must be \"text\" or \"binary\", not \"" + format + "\"");
    dataFormat_ = format;
}

void URLLoader::load(const URLRequest& request) {
    close();
    reset();
    HttpTransfer transfer;
    transfer.url = request.effectiveUrl();
    transfer.method = request.method();
    transfer.body = request.body();
    // The content type goes in before the request's own headers and for a POST only, as a GET has
    // no body.
    if (request.method() == URLRequest::POST) transfer.headers.push_back({"Content-Type", request.contentType()});
    for (const auto& h : request.requestHeaders()) transfer.headers.push_back(h);
    transfer.connectTimeoutMs = asMilliseconds(connectTimeoutMs_);
    transfer.timeoutMs = asMilliseconds(timeoutMs_);
    transfer.maxBodyBytes = maxAnswerBytes_;

    // A strong reference here would let the client keep the loader alive until the transfer ended,
    // and the destructor could not cancel it.
    std::weak_ptr<URLLoader> weak = self<URLLoader>();
    HttpHandlers handlers;
    handlers.progress = [weak](uint64_t loaded, uint64_t total) {
        if (auto loader = weak.lock()) loader->onProgress(loaded, total);
    };
    handlers.finished = [weak](HttpAnswer answer) {
        if (auto loader = weak.lock()) loader->onFinished(std::move(answer));
    };
    transfer_ = HttpClient::instance().start(std::move(transfer), std::move(handlers));
}

// Leaves the body, status and headers as they are; only load() clears them. The generation rises
// even when nothing is running, because onFinished() has already set transfer_ to 0 when its
// listeners call this.
void URLLoader::close() {
    HttpClient::instance().cancel(transfer_);
    transfer_ = 0;
    ++generation_;
}

void URLLoader::reset() {
    body_.clear();
    bytesLoaded_ = bytesTotal_ = 0;
    status_ = 0;
    headers_.clear();
}

Value URLLoader::data() const {
    if (dataFormat_ == URLLoaderDataFormat::BINARY) return nullptr;
    return Value(body_);
}

// When a header occurs more than once, the first one wins.
std::string URLLoader::responseHeader(std::string_view name) const {
    for (const auto& h : headers_)
        if (sameName(h.name, name)) return h.value;
    return {};
}

void URLLoader::onProgress(uint64_t loaded, uint64_t total) {
    bytesLoaded_ = static_cast<double>(loaded);
    bytesTotal_ = static_cast<double>(total);
    dispatchEvent(make<ProgressEvent>(ProgressEvent::PROGRESS, false, false, bytesLoaded_, bytesTotal_));
}

void URLLoader::onFinished(HttpAnswer answer) {
    auto keep = self<URLLoader>();  // a listener may drop the last reference
    // Cleared before any event goes out, so busy() is false for the listeners and a load() from
    // one of them is not overwritten here.
    transfer_ = 0;
    const uint64_t generation = generation_;
    body_ = std::move(answer.body);
    bytesLoaded_ = static_cast<double>(body_.size());
    // Without an announced length the total is still 0; an answer of 500 bytes then ends with 500
    // of 500.
    if (bytesTotal_ == 0) bytesTotal_ = bytesLoaded_;
    status_ = answer.status;
    headers_ = std::move(answer.headers);
    if (status_ > 0) {
        dispatchEvent(make<HTTPStatusEvent>(HTTPStatusEvent::HTTP_STATUS, false, false, status_));
        // For example, the first load() leaves the generation at 1; a listener that loads again
        // makes it 2, and the old answer sends no "complete" or "ioError".
        if (generation_ != generation) return;  // a listener closed or loaded anew
    }
    // The transfer's own failure comes first, so a 404 whose body was cut off gives one event with
    // libcurl's code, not a second one for the status.
    if (answer.errorCode != 0) {
        dispatchEvent(make<IOErrorEvent>(IOErrorEvent::IO_ERROR, false, false, answer.errorText, answer.errorCode));
    } else if (status_ >= FIRST_ERROR_STATUS) {
        dispatchEvent(make<IOErrorEvent>(IOErrorEvent::IO_ERROR, false, false,
                                         "HTTP status " + std::to_string(status_), status_));
    } else {
        dispatchEvent(make<Event>(Event::COMPLETE));
    }
}

}  // namespace platform

// Asio's scheduler, inlined at -O2, trips GCC's -Wnull-dereference on a
// pointer it has checked elsewhere; the warning is Asio's, not this file's.
#pragma GCC diagnostic ignored "-Wnull-dereference"

#include "leaderboard/http/HttpConnection.hpp"

#include "leaderboard/http/StaticSite.hpp"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include "leaderboard/http/HttpServer.hpp"
#include "leaderboard/http/Reactor.hpp"
#include "leaderboard/Replies.hpp"
#include "platform/core/PercentDecode.hpp"

namespace leaderboard {

namespace http = boost::beast::http;
using boost::beast::error_code;

namespace {

constexpr const char* JSON = "application/json; charset=utf-8";
// After a closing answer the rest of what the client sends is read and
// dropped for a moment: closing with unread bytes would reset the
// connection, and the client could lose the answer.
constexpr auto DRAIN_TIME = std::chrono::seconds(2);
constexpr size_t DRAIN_LIMIT = 1 << 20;
constexpr size_t READ_CHUNK = 4096;

std::chrono::seconds seconds(int s) { return std::chrono::seconds(s); }

std::string_view view(boost::beast::string_view s) { return {s.data(), s.size()}; }

// The path with %XX decoded ('+' stays: it means a space in forms only);
// empty for a broken escape, which then matches no route.
std::string decodedPath(std::string_view path) { return platform::percentDecoded(path).value_or(""); }

// "http://host/path?q" is the absolute form of "/path?q": HTTP/1.1 servers
// take both. The authority is not used (nor is the Host header).
std::string originForm(std::string_view target) {
    for (const std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (target.size() < scheme.size()) continue;
        const std::string_view head = target.substr(0, scheme.size());
        if (!boost::beast::iequals(boost::beast::string_view(head.data(), head.size()),
                                   boost::beast::string_view(scheme.data(), scheme.size()))) {
            continue;
        }
        const std::string_view rest = target.substr(scheme.size());
        const size_t path = rest.find_first_of("/?");
        if (path == std::string_view::npos) return "/";
        return (rest[path] == '/' ? "" : "/") + std::string(rest.substr(path));
    }
    return std::string(target);
}

// A line feed without its carriage return in what the parser left unread:
// it waits for a line end (a chunk's size line, the end of a chunk) that
// such a client never sends.
bool holdsBareLineFeed(const boost::beast::flat_buffer& buffer) {
    const auto* bytes = static_cast<const char*>(buffer.data().data());
    for (size_t i = 0; i < buffer.size(); ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return true;
    }
    return false;
}

// The client went away, or its time is up: nothing to answer. Any other
// error is something the parser could not take.
bool isConnectionEnd(const error_code& ec) {
    static const auto& parserErrors = make_error_code(http::error::end_of_stream).category();
    return ec == http::error::end_of_stream || ec == http::error::partial_message || ec.category() != parserErrors;
}

}  // namespace

HttpConnection::HttpConnection(boost::asio::ip::tcp::socket socket, const Context& context, std::string peer,
                               std::string tableKey)
    : context_(context),
      socket_(std::move(socket)),
      buffer_(context.settings.maxHeaderBytes + context.settings.maxBodyBytes + READ_CHUNK),
      peer_(std::move(peer)),
      tableKey_(std::move(tableKey)) {
    error_code ec;
    socket_.set_option(boost::asio::ip::tcp::no_delay(true), ec);
}

HttpConnection::~HttpConnection() {
    if (idleEntry_) context_.reactor.leftIdle(*idleEntry_);
    context_.server.closed(tableKey_);
}

// A new connection's first request must arrive within the read time-out
// of its opening.
void HttpConnection::start() {
    context_.reactor.add(weak_from_this());
    if (context_.server.stopping()) return;  // the socket closes with this object
    expiresAfter(seconds(context_.settings.readTimeoutSeconds));
    awaitRequest(false);
}

void HttpConnection::stopWhenIdle() {
    error_code ignored;
    if (idleEntry_) socket_.cancel(ignored);
}

void HttpConnection::closeIdle() {
    error_code ignored;
    if (idleEntry_) socket_.close(ignored);
}

void HttpConnection::expiresAfter(std::chrono::steady_clock::duration limit) {
    deadline_ = std::chrono::steady_clock::now() + limit;
}

// Whatever waits on the socket then ends with an error, and the
// connection with it.
void HttpConnection::closeIfLate(std::chrono::steady_clock::time_point now) {
    error_code ignored;
    if (now >= deadline_ && socket_.is_open()) socket_.close(ignored);
}

void HttpConnection::waitForRequest() {
    if (context_.server.stopping()) return closeGently();
    if (buffer_.size() > 0) return beginRequest(true);  // a pipelined request is already here
    expiresAfter(seconds(context_.settings.keepAliveTimeoutSeconds));
    awaitRequest(true);
}

void HttpConnection::awaitRequest(bool restartClock) {
    idleEntry_ = context_.reactor.becameIdle(*this);
    socket_.async_read_some(buffer_.prepare(READ_CHUNK),
                            [self = shared_from_this(), restartClock](error_code ec, size_t n) {
                                self->leaveIdle();
                                if (ec) return;  // time over, client gone, stopping or room made: the socket closes
                                self->buffer_.commit(n);
                                self->beginRequest(restartClock);
                            });
}

void HttpConnection::leaveIdle() {
    if (idleEntry_) context_.reactor.leftIdle(*idleEntry_);
    idleEntry_.reset();
}

// The read time-out counts for the whole request from here, or for a new
// connection's first one from its opening.
void HttpConnection::beginRequest(bool restartClock) {
    requestStart_ = std::chrono::steady_clock::now();
    if (restartClock) expiresAfter(seconds(context_.settings.readTimeoutSeconds));
    readHeader();
}

void HttpConnection::readHeader() {
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(context_.settings.maxHeaderBytes));
    parser_->body_limit(context_.settings.maxBodyBytes);
    http::async_read_header(socket_, buffer_, *parser_,
                            [self = shared_from_this()](error_code ec, size_t) { self->onHeader(ec); });
}

void HttpConnection::onHeader(error_code ec) {
    if (ec) return onReadFailed(ec);
    if (std::optional<ServiceReply> fault = framingFault()) return answer(std::move(*fault), true);
    if (parser_->is_done()) return respond();  // no body: no second read
    const auto expect = parser_->get()[http::field::expect];
    if (boost::beast::iequals(expect, "100-continue")) {
        auto interim = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
        return http::async_write(socket_, *interim, [self = shared_from_this(), interim](error_code e, size_t) {
            if (!e) self->continueBody();
        });
    }
    continueBody();
}

// The parser takes what is here; what it leaves is an unfinished line.
// Read piece by piece, so that a chunked body that can never be parsed is
// refused at once instead of at the read deadline.
void HttpConnection::continueBody() {
    error_code ec;
    while (!parser_->is_done() && buffer_.size() > 0) {
        const size_t used = parser_->put(buffer_.data(), ec);
        buffer_.consume(used);
        if (ec == http::error::need_more) {
            ec = {};
            break;
        }
        if (ec) return onReadFailed(ec);
        if (used == 0) break;
    }
    if (parser_->is_done()) return respond();
    if (parser_->chunked() && holdsBareLineFeed(buffer_)) {
        return refuse(400, "malformed request: a chunk line ends without CR LF");
    }
    readBody();
}

void HttpConnection::readBody() {
    http::async_read_some(socket_, buffer_, *parser_,
                          [self = shared_from_this()](error_code ec, size_t) { self->onBody(ec); });
}

void HttpConnection::onBody(error_code ec) {
    if (ec) return onReadFailed(ec);
    continueBody();
}

void HttpConnection::onReadFailed(error_code ec) {
    if (ec == http::error::header_limit) return refuse(431, "request headers too large");
    if (ec == http::error::body_limit) return refuse(413, "request body too large");
    if (ec == http::error::buffer_overflow) {
        return parser_->is_header_done() ? refuse(413, "request body too large")
                                         : refuse(431, "request headers too large");
    }
    if (isConnectionEnd(ec)) return;  // the socket closes with this object
    refuse(400, "malformed request");
}

// A submit is answered once the storage has it: the storage's thread
// hands the rest back to this connection's thread, and the work guard
// keeps the reactor running until then (also while stopping). The storage
// bounds its own time, so the connection has no deadline meanwhile.
void HttpConnection::respond() {
    const bool close = !parser_->get().keep_alive() || ++served_ >= context_.settings.keepAliveMaxRequests ||
                       context_.server.stopping();
    deadline_ = std::chrono::steady_clock::time_point::max();
    auto resume = [work = boost::asio::make_work_guard(socket_.get_executor())](std::function<void()> task) {
        boost::asio::dispatch(work.get_executor(), std::move(task));  // at once when already on this thread
    };
    if (auto file = siteAnswer()) return answer(std::move(*file), close);
    context_.service.handle(
        serviceRequest(), [self = shared_from_this(), close](ServiceReply reply) { self->answer(std::move(reply), close); },
        std::move(resume));
}

std::optional<ServiceReply> HttpConnection::siteAnswer() const {
    if (!context_.site) return std::nullopt;
    const auto& req = parser_->get();
    const std::string_view target = view(req.target());
    const std::string path = decodedPath(target.substr(0, target.find('?')));
    return context_.site->answer({view(req.method_string()), path, view(req[http::field::accept_encoding]),
                                  view(req[http::field::if_none_match])});
}

ServiceRequest HttpConnection::serviceRequest() const {
    const auto& req = parser_->get();
    const std::string target = originForm(view(req.target()));
    const size_t question = target.find('?');
    const auto header = [&](auto name) { return std::string(view(req[name])); };
    return {std::string(view(req.method_string())),
            decodedPath(std::string_view(target).substr(0, question)),
            question == std::string::npos ? std::string{} : target.substr(question + 1),
            header(http::field::content_type),
            req.body(),
            context_.clients.of(peer_, header("X-Real-IP"))};
}

// What the service must not see: a method HTTP does not know, and bodies
// whose bytes are not the form itself. Compressed ones could inflate past
// the body limit; a transfer coding other than chunked leaves the body's
// end unknown, so the rest of the stream cannot be read as requests.
std::optional<ServiceReply> HttpConnection::framingFault() const {
    const auto& req = parser_->get();
    if (req.method() == http::verb::unknown) return errorReply(400, "unknown method");
    // HTTP/1.1 requires exactly one Host; two leave no one answer as to
    // which was meant, also in HTTP/1.0.
    const size_t hosts = req.count(http::field::host);
    if (hosts > 1) return errorReply(400, "more than one Host header");
    if (hosts == 0 && req.version() >= 11) return errorReply(400, "a Host header is required");
    if (req.count(http::field::content_encoding) > 0) return errorReply(415, "compressed bodies are not accepted");
    if (req.count(http::field::transfer_encoding) > 0 && !parser_->chunked()) {
        return errorReply(400, "unsupported transfer encoding");
    }
    if (parser_->chunked() && !boost::beast::iequals(req[http::field::transfer_encoding], "chunked")) {
        return errorReply(415, "compressed bodies are not accepted");
    }
    return std::nullopt;
}

bool HttpConnection::headRequest() const {
    return parser_ && parser_->is_header_done() && parser_->get().method() == http::verb::head;
}

void HttpConnection::refuse(int status, std::string_view reason) { answer(errorReply(status, reason), true); }

void HttpConnection::answer(ServiceReply reply, bool close) {
    const bool head = headRequest();
    const bool known = parser_ && parser_->is_header_done();
    const std::string target = known ? originForm(view(parser_->get().target())) : "-";
    const std::string_view path = std::string_view(target).substr(0, target.find('?'));
    const auto duration = std::chrono::steady_clock::now() - requestStart_;
    context_.log.request(known ? view(parser_->get().method_string()) : "-", path, reply.status, duration);
    context_.metrics.request(path, reply.status, duration);

    response_ = {static_cast<http::status>(reply.status), 11};
    response_.set(http::field::content_type, JSON);
    for (const auto& [name, value] : reply.headers) response_.set(name, value);
    response_.keep_alive(!close);
    response_.body() = std::move(reply.body);
    response_.prepare_payload();
    if (head) response_.body().clear();  // Content-Length still tells the GET's length

    expiresAfter(seconds(context_.settings.writeTimeoutSeconds));
    http::async_write(socket_, response_, [self = shared_from_this(), close](error_code ec, size_t) {
        self->onWritten(ec, close);
    });
}

void HttpConnection::onWritten(error_code ec, bool close) {
    if (ec) return;
    if (close) return closeGently();
    waitForRequest();
}

void HttpConnection::closeGently() {
    error_code ignored;
    socket_.shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
    expiresAfter(DRAIN_TIME);
    drain();
}

void HttpConnection::drain() {
    socket_.async_read_some(boost::asio::buffer(drained_), [self = shared_from_this()](error_code ec, size_t n) {
        self->drainedBytes_ += n;
        if (!ec && self->drainedBytes_ < DRAIN_LIMIT) self->drain();
    });
}

}  // namespace leaderboard

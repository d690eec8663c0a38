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

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path with %XX decoded ('+' stays: it means a space in forms only);
// empty for a broken escape, which then matches no route.
std::string decodedPath(std::string_view path) {
    std::string out;
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '%') {
            out += path[i];
            continue;
        }
        if (i + 2 >= path.size()) return {};
        const int high = hexValue(path[i + 1]);
        const int low = hexValue(path[i + 2]);
        if (high < 0 || low < 0) return {};
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// The client went away, or its time is up: nothing to answer. Any other
// error is something the parser could not take.
bool isConnectionEnd(const error_code& ec) {
    static const auto& parserErrors = make_error_code(http::error::end_of_stream).category();
    return ec == http::error::end_of_stream || ec == http::error::partial_message || ec.category() != parserErrors;
}

}  // namespace

HttpConnection::HttpConnection(boost::asio::ip::tcp::socket socket, const Context& context)
    : context_(context),
      socket_(std::move(socket)),
      buffer_(context.settings.maxHeaderBytes + context.settings.maxBodyBytes + READ_CHUNK) {
    context_.server.opened();
    error_code ec;
    auto address = socket_.remote_endpoint(ec).address();
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        address = address.to_v6().to_v4();
    }
    peer_ = ec ? std::string{} : address.to_string();
    socket_.set_option(boost::asio::ip::tcp::no_delay(true), ec);
}

HttpConnection::~HttpConnection() { context_.server.closed(); }

void HttpConnection::start() {
    context_.reactor.add(weak_from_this());
    if (context_.server.stopping()) return;  // the socket closes with this object
    beginRequest();
}

void HttpConnection::stopWhenIdle() {
    error_code ignored;
    if (idle_) socket_.cancel(ignored);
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
    if (buffer_.size() > 0) return beginRequest();  // a pipelined request is already here
    idle_ = true;
    expiresAfter(seconds(context_.settings.keepAliveTimeoutSeconds));
    socket_.async_read_some(buffer_.prepare(READ_CHUNK), [self = shared_from_this()](error_code ec, size_t n) {
        self->idle_ = false;
        if (ec) return;  // idle time over, client gone or stopping: the socket closes
        self->buffer_.commit(n);
        self->beginRequest();
    });
}

// The read time-out counts for the whole request from here.
void HttpConnection::beginRequest() {
    requestStart_ = std::chrono::steady_clock::now();
    expiresAfter(seconds(context_.settings.readTimeoutSeconds));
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
            if (!e) self->readBody();
        });
    }
    readBody();
}

void HttpConnection::readBody() {
    http::async_read(socket_, buffer_, *parser_, [self = shared_from_this()](error_code ec, size_t) { self->onBody(ec); });
}

void HttpConnection::onBody(error_code ec) {
    if (ec) return onReadFailed(ec);
    respond();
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
    const std::string_view target = view(req.target());
    const size_t question = target.find('?');
    const auto header = [&](auto name) { return std::string(view(req[name])); };
    return {std::string(view(req.method_string())),
            decodedPath(target.substr(0, question)),
            question == std::string_view::npos ? std::string{} : std::string(target.substr(question + 1)),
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
    const std::string_view target = known ? view(parser_->get().target()) : "-";
    context_.log.request(known ? view(parser_->get().method_string()) : "-", target.substr(0, target.find('?')),
                         reply.status, std::chrono::steady_clock::now() - requestStart_);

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

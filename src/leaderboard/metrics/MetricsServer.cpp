// Asio's scheduler, inlined at -O2, trips GCC's -Wnull-dereference on a
// pointer it has checked elsewhere; the warning is Asio's, not this file's.
#pragma GCC diagnostic ignored "-Wnull-dereference"

#include "leaderboard/metrics/MetricsServer.hpp"

#include <boost/asio/post.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include <memory>
#include <stdexcept>

namespace leaderboard {

namespace net = boost::asio;
namespace http = boost::beast::http;
using net::ip::tcp;

namespace {

// Set once in start() and not renewed, so reading the request and writing the answer share these
// five seconds.
constexpr auto TIME_LIMIT = std::chrono::seconds(5);

// One connection from request to answer. Each pending handler holds a shared_ptr to it, so it
// lives as long as an operation is under way and closes its socket when the last handler is gone.
struct Exchange : std::enable_shared_from_this<Exchange> {
    Exchange(tcp::socket socket, Metrics& m) : stream(std::move(socket)), metrics(m) {}

    void start() {
        stream.expires_after(TIME_LIMIT);
        parser.header_limit(8192);
        // A request that carries a body fails the read. As with a time-out or an oversized header,
        // it gets no answer: the handler returns and the connection is dropped.
        parser.body_limit(0);
        http::async_read(stream, buffer, parser, [self = shared_from_this()](boost::beast::error_code ec, size_t) {
            if (!ec) self->answer();
        });
    }

    void answer() {
        const auto& request = parser.get();
        // The whole target is compared, so "/metrics?x=1" is answered 404.
        const bool known = request.target() == "/metrics";
        const bool get = request.method() == http::verb::get || request.method() == http::verb::head;
        // The path is judged before the method: POST /metrics gives 405, POST /other gives 404.
        response = {known && get ? http::status::ok : known ? http::status::method_not_allowed : http::status::not_found,
                    request.version()};
        response.set(http::field::content_type, known && get ? Metrics::CONTENT_TYPE : "text/plain; charset=utf-8");
        response.body() = known && get ? metrics.render() : known ? "only GET\n" : "only /metrics\n";
        response.keep_alive(false);
        response.prepare_payload();
        // Cleared only after prepare_payload() has set Content-Length, so HEAD reports the length
        // GET would have.
        if (request.method() == http::verb::head) response.body().clear();
        // The response is a member because the write reads from it after answer() has returned.
        http::async_write(stream, response, [self = shared_from_this()](boost::beast::error_code, size_t) {
            boost::beast::error_code ignored;
            self->stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
        });
    }

    boost::beast::tcp_stream stream;
    Metrics& metrics;
    boost::beast::flat_buffer buffer;
    http::request_parser<http::string_body> parser;
    http::response<http::string_body> response;
};

}  // namespace

MetricsServer::MetricsServer(const std::string& host, int port, Metrics& metrics)
    : metrics_(metrics), context_(1), acceptor_(context_) {
    boost::system::error_code ec;
    const tcp::endpoint endpoint(net::ip::make_address(host == "localhost" ? "127.0.0.1" : host, ec),
                                 static_cast<unsigned short>(port));
    // The chain stops at the first step that fails, leaving its reason in ec for the exception. A
    // host that is no literal address, other than localhost, fails before the socket is opened.
    if (!ec && !acceptor_.open(endpoint.protocol(), ec) && !acceptor_.set_option(tcp::acceptor::reuse_address(true), ec) &&
        !acceptor_.bind(endpoint, ec) && !acceptor_.listen(64, ec)) {
        // Asked of the socket, since port 0 lets the system choose one.
        port_ = acceptor_.local_endpoint().port();
        // Must come before the thread starts: run() returns at once when the context has no work.
        accept();
        thread_ = std::thread([this] { context_.run(); });
        return;
    }
    throw std::runtime_error("cannot listen for metrics on " + host + ":" + std::to_string(port) + ": " + ec.message());
}

MetricsServer::~MetricsServer() {
    net::post(context_, [this] {
        boost::system::error_code ignored;
        acceptor_.close(ignored);
    });
    context_.stop();
    // A handler already running is waited for, so nothing uses metrics_ or the acceptor once the
    // members are destroyed.
    thread_.join();
}

void MetricsServer::accept() {
    acceptor_.async_accept([this](boost::system::error_code ec, tcp::socket socket) {
        if (!acceptor_.is_open()) return;
        // A failed accept loses only that connection; the next accept is queued either way.
        if (!ec) std::make_shared<Exchange>(std::move(socket), metrics_)->start();
        accept();
    });
}

}  // namespace leaderboard

#pragma once
// One client connection: reads requests one after the other (pipelined
// ones included, answered in order), hands each to the service and writes
// its answer. Every refusal is answered in the service's JSON form.
//
// Time limits: a new connection must deliver its first request within the
// read time-out; later, an idle connection is kept for the keep-alive time
// and each request must then arrive whole within the read time-out of its
// first byte, however slowly it trickles. Each limit moves the
// connection's deadline, which its reactor checks.

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <chrono>
#include <memory>
#include <optional>

#include "leaderboard/http/ClientAddress.hpp"
#include "leaderboard/Log.hpp"
#include "leaderboard/Service.hpp"
#include "leaderboard/Settings.hpp"

namespace leaderboard {

class HttpServer;
class StaticSite;
class Reactor;

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
public:
    struct Context {
        Service& service;
        const Settings& settings;
        const ClientAddress& clients;
        Log& log;
        HttpServer& server;
        Reactor& reactor;  // whose thread runs this connection
        const StaticSite* site = nullptr;  // files served beside the API
    };

    HttpConnection(boost::asio::ip::tcp::socket socket, const Context& context);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    // The rest runs on the reactor's thread.
    void start();
    // Closes the connection if it waits for a new request; one in progress
    // is finished and answered first.
    void stopWhenIdle();
    void closeIfLate(std::chrono::steady_clock::time_point now);

private:
    using Body = boost::beast::http::string_body;

    void expiresAfter(std::chrono::steady_clock::duration limit);

    void waitForRequest();
    void beginRequest();
    void readHeader();
    void onHeader(boost::beast::error_code ec);
    void readBody();
    void onBody(boost::beast::error_code ec);
    void onReadFailed(boost::beast::error_code ec);
    void respond();
    void answer(ServiceReply reply, bool close);
    void refuse(int status, std::string_view reason);
    void onWritten(boost::beast::error_code ec, bool close);
    void closeGently();
    void drain();

    ServiceRequest serviceRequest() const;
    // The web root's answer, when the request names one of its files.
    std::optional<ServiceReply> siteAnswer() const;
    std::optional<ServiceReply> framingFault() const;
    bool headRequest() const;

    Context context_;
    boost::asio::ip::tcp::socket socket_;
    std::chrono::steady_clock::time_point deadline_;
    boost::beast::flat_buffer buffer_;
    std::optional<boost::beast::http::request_parser<Body>> parser_;
    boost::beast::http::response<Body> response_;  // the one being written
    std::string peer_;
    int served_ = 0;
    bool idle_ = false;  // waiting for the first byte of a request
    std::chrono::steady_clock::time_point requestStart_;
    char drained_[4096];
    size_t drainedBytes_ = 0;
};

}  // namespace leaderboard

#pragma once
// One client connection: reads requests one after the other (pipelined
// ones included, answered in order), hands each to the service and writes
// its answer. Every refusal is answered in the service's JSON form.
//
// Time limits: a new connection must deliver its first request within the
// read time-out; later, an idle connection is kept for the keep-alive time
// and each request must then arrive whole within the read time-out of its
// first byte, however slowly it trickles. Each limit moves the
// connection's deadline, which its reactor checks. While it waits for a
// request it is idle, and the first to go when the server needs room.

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <chrono>
#include <memory>
#include <optional>

#include "leaderboard/http/ClientAddress.hpp"
#include "leaderboard/http/Reactor.hpp"
#include "leaderboard/Log.hpp"
#include "leaderboard/metrics/Metrics.hpp"
#include "leaderboard/Service.hpp"
#include "leaderboard/Settings.hpp"

namespace leaderboard {

class HttpServer;
class StaticSite;

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
public:
    struct Context {
        Service& service;
        const Settings& settings;
        const ClientAddress& clients;
        Log& log;
        Metrics& metrics;
        HttpServer& server;
        Reactor& reactor;  // whose thread runs this connection
        const StaticSite* site = nullptr;  // files served beside the API
    };

    // `peer` is the socket's peer address; `tableKey` what the server
    // counts it under, given back when the connection ends.
    HttpConnection(boost::asio::ip::tcp::socket socket, const Context& context, std::string peer, std::string tableKey);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    // The rest runs on the reactor's thread.
    void start();
    // Closes the connection if it waits for a new request; one in progress
    // is finished and answered first.
    void stopWhenIdle();
    void closeIfLate(std::chrono::steady_clock::time_point now);
    // Closes the connection, which waits for a request, to make room.
    void closeIdle();

private:
    using Body = boost::beast::http::string_body;

    void expiresAfter(std::chrono::steady_clock::duration limit);

    void waitForRequest();
    void awaitRequest(bool restartClock);
    void leaveIdle();
    void beginRequest(bool restartClock);
    void readHeader();
    void onHeader(boost::beast::error_code ec);
    void continueBody();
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
    std::string tableKey_;
    int served_ = 0;
    // Set while waiting for the first byte of a request.
    std::optional<Reactor::IdleList::iterator> idleEntry_;
    std::chrono::steady_clock::time_point requestStart_;
    char drained_[4096];
    size_t drainedBytes_ = 0;
};

}  // namespace leaderboard

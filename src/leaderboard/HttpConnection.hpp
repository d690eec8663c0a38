#pragma once
// One client connection: reads requests one after the other (pipelined
// ones included, answered in order), hands each to the service and writes
// its answer. Every refusal is answered in the service's JSON form.
//
// Time limits: a new connection must deliver its first request within the
// read time-out; later, an idle connection is kept for the keep-alive time
// and each request must then arrive whole within the read time-out of its
// first byte, however slowly it trickles.

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <chrono>
#include <memory>
#include <optional>

#include "leaderboard/ClientAddress.hpp"
#include "leaderboard/Log.hpp"
#include "leaderboard/Service.hpp"
#include "leaderboard/Settings.hpp"

namespace leaderboard {

class HttpServer;

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
public:
    struct Context {
        Service& service;
        const Settings& settings;
        const ClientAddress& clients;
        Log& log;
        HttpServer& server;
    };

    HttpConnection(boost::asio::ip::tcp::socket socket, const Context& context);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    void start();
    // Closes the connection if it waits for a new request; one in progress
    // is finished and answered first. From any thread.
    void stopWhenIdle();

private:
    using Body = boost::beast::http::string_body;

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
    std::optional<ServiceReply> framingFault() const;
    bool headRequest() const;

    Context context_;
    boost::beast::tcp_stream stream_;
    boost::beast::flat_buffer buffer_;
    std::optional<boost::beast::http::request_parser<Body>> parser_;
    std::string peer_;
    int served_ = 0;
    bool idle_ = false;  // waiting for the first byte of a request
    std::chrono::steady_clock::time_point requestStart_;
    char drained_[4096];
    size_t drainedBytes_ = 0;
};

}  // namespace leaderboard

#pragma once
// The service's HTTP layer on Boost.Beast and Asio: sockets are read and
// written asynchronously on an epoll reactor, so a connection that waits
// for bytes holds no thread; the threads run requests. Limits bound what a
// client can take: a deadline for each whole request, the header and body
// sizes (also for chunked bodies, while they arrive), the number of open
// connections and the listen backlog.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "leaderboard/ClientAddress.hpp"
#include "leaderboard/Log.hpp"
#include "leaderboard/Service.hpp"
#include "leaderboard/Settings.hpp"

namespace leaderboard {

class HttpConnection;

class HttpServer {
public:
    HttpServer(const Settings& settings, Log& log);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds the listening socket and returns its port (the chosen one for
    // port 0). Raises std::runtime_error. Call before opening the storage,
    // so that a second instance on a taken port touches no database.
    int bind();
    // Serves with `service` until stop(); requests in flight are finished
    // and answered before it returns.
    void run(Service& service);
    // From any thread, once running() is true.
    void stop();
    bool running() const;

    // For connections: they register while open, so that stop() reaches them.
    void opened(HttpConnection* connection, std::weak_ptr<HttpConnection> handle);
    void closed(HttpConnection* connection);
    bool stopping() const { return stopping_; }

private:
    void accept();

    const Settings& settings_;
    Log& log_;
    ClientAddress clients_;
    Service* service_ = nullptr;
    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::atomic<bool> running_ = false;
    std::atomic<bool> stopping_ = false;
    std::mutex mutex_;
    std::unordered_map<HttpConnection*, std::weak_ptr<HttpConnection>> open_;
};

}  // namespace leaderboard

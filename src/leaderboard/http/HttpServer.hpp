#pragma once
// The service's HTTP layer on Boost.Beast and Asio: sockets are read and
// written asynchronously on epoll reactors, so a connection that waits for
// bytes holds no thread. Each thread runs its own reactor (an io_context)
// and the requests of the connections given to it, one after the other;
// sharing one reactor among all threads costs more in hand-offs than the
// requests themselves. Limits bound what a client can take: a deadline for
// each whole request, the header and body sizes (also for chunked bodies,
// while they arrive), the number of open connections, in all and per
// client address, and the listen backlog. When the table is full, the
// connection that has waited longest for a request is closed to make room
// for the new one; only when none waits is the new one refused.

#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <memory>
#include <vector>

#include "leaderboard/http/ClientAddress.hpp"
#include "leaderboard/http/ConnectionTable.hpp"
#include "leaderboard/Log.hpp"
#include "leaderboard/metrics/Metrics.hpp"
#include "leaderboard/http/Reactor.hpp"
#include "leaderboard/http/StaticSite.hpp"
#include "leaderboard/Service.hpp"
#include "leaderboard/Settings.hpp"

namespace leaderboard {

class HttpConnection;

class HttpServer {
public:
    HttpServer(const Settings& settings, Log& log, Metrics& metrics);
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

    // For connections: each gives its place in the table back as it ends.
    void closed(const std::string& tableKey) { table_.close(tableKey); }
    bool stopping() const { return stopping_; }
    size_t openConnections() const { return table_.size(); }

private:
    void accept();
    void admit(boost::asio::ip::tcp::socket socket, Reactor& reactor);
    // Asks the reactor whose idle connection has waited longest to close
    // it; false when no connection is idle.
    bool makeRoom();
    Reactor& nextReactor();

    const Settings& settings_;
    Log& log_;
    Metrics& metrics_;
    ClientAddress clients_;
    std::unique_ptr<StaticSite> site_;  // the web root's files; null without one
    Service* service_ = nullptr;
    // One per thread; the first also accepts.
    std::vector<std::unique_ptr<Reactor>> reactors_;
    size_t next_ = 0;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::atomic<bool> running_ = false;
    std::atomic<bool> stopping_ = false;
    ConnectionTable table_;
};

}  // namespace leaderboard

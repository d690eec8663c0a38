#pragma once
// The service's HTTP layer on Boost.Beast and Asio: sockets are read and
// written asynchronously on epoll reactors, so a connection that waits for
// bytes holds no thread. Each thread runs its own reactor (an io_context)
// and the requests of the connections given to it, one after the other;
// sharing one reactor among all threads costs more in hand-offs than the
// requests themselves. Limits bound what a client can take: a deadline for
// each whole request, the header and body sizes (also for chunked bodies,
// while they arrive), the number of open connections and the listen
// backlog.

#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <memory>
#include <vector>

#include "leaderboard/http/ClientAddress.hpp"
#include "leaderboard/Log.hpp"
#include "leaderboard/http/Reactor.hpp"
#include "leaderboard/http/StaticSite.hpp"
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

    // For connections: they count themselves while open.
    void opened() { ++open_; }
    void closed() { --open_; }
    bool stopping() const { return stopping_; }

private:
    void accept();
    Reactor& nextReactor();

    const Settings& settings_;
    Log& log_;
    ClientAddress clients_;
    std::unique_ptr<StaticSite> site_;  // the web root's files; null without one
    Service* service_ = nullptr;
    // One per thread; the first also accepts.
    std::vector<std::unique_ptr<Reactor>> reactors_;
    size_t next_ = 0;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::atomic<bool> running_ = false;
    std::atomic<bool> stopping_ = false;
    std::atomic<size_t> open_ = 0;
};

}  // namespace leaderboard

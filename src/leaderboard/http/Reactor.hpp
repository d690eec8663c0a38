#pragma once
// One service thread's event loop (an Asio io_context) and the connections
// it runs. Their time limits are deadlines that each connection moves
// itself (no system call) and that one timer per reactor checks a few
// times a second: a timer armed for every read and write of every request
// cost more system calls than the request itself.
//
// It also keeps its idle connections (those waiting for a request) oldest
// first: when the server's table is full, the oldest idle connection of
// all reactors is closed to make room, so connections that only wait
// cannot lock new clients out.

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <vector>

namespace leaderboard {

class HttpConnection;

class Reactor {
public:
    // How late past its deadline a connection may be closed.
    static constexpr auto SWEEP_INTERVAL = std::chrono::milliseconds(200);

    Reactor();
    Reactor(const Reactor&) = delete;
    Reactor& operator=(const Reactor&) = delete;

    boost::asio::io_context& context() { return context_; }
    // Runs until stop() and the end of its last connection.
    void run();
    // From any thread: closes the connections waiting for a request; the
    // others end after their answer.
    void stop();

    // On this reactor's thread.
    void add(std::weak_ptr<HttpConnection> connection);

    using IdleList = std::list<std::pair<std::chrono::steady_clock::time_point, HttpConnection*>>;
    // On this reactor's thread: the connection waits for a request from now
    // on, until it leaves (before it ends).
    IdleList::iterator becameIdle(HttpConnection& connection);
    void leftIdle(IdleList::iterator entry);
    // From any thread: since when the oldest idle connection has waited
    // (time_point::max() when none does), and a request to close it.
    std::chrono::steady_clock::time_point oldestIdleSince() const;
    void closeOldestIdle();

private:
    using Guard = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;

    void sweepLater();
    void sweep();

    boost::asio::io_context context_;
    boost::asio::steady_timer timer_;
    Guard guard_;
    std::vector<std::weak_ptr<HttpConnection>> connections_;
    IdleList idle_;
    std::atomic<std::chrono::steady_clock::rep> oldestIdle_;

    void noteOldestIdle();
    bool stopping_ = false;
};

}  // namespace leaderboard

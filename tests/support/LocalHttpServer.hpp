#pragma once
// HTTP servers for the tests of the HTTP client and what stands on it: a
// cpp-httplib server on a free loopback port, served from its own thread
// for the life of the object, which records every request it gets; gates
// that hold an answer back until the test lets it go; a listener that
// accepts connections and never answers; and a port that refuses them.

#include "LoopbackSocket.hpp"
#include <httplib.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

struct ReceivedRequest {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> params;  // of the query, or of a form body
    std::string body;
    std::string contentType;
    std::string range;  // the Range header
    std::map<std::string, std::string> headers;
};

// Installs handlers that record each request (with its body) before they run.
class Router {
public:
    using Record = std::function<void(const httplib::Request&)>;
    Router(httplib::Server& server, Record record) : server_(server), record_(std::move(record)) {}
    void Get(const std::string& pattern, httplib::Server::Handler handler) {
        server_.Get(pattern, recording(std::move(handler)));
    }
    void Post(const std::string& pattern, httplib::Server::Handler handler) {
        server_.Post(pattern, recording(std::move(handler)));
    }

private:
    httplib::Server::Handler recording(httplib::Server::Handler handler) {
        return [record = record_, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
            record(req);
            handler(req, res);
        };
    }
    httplib::Server& server_;
    Record record_;
};

class LocalHttpServer {
public:
    using Routes = std::function<void(Router&)>;

    explicit LocalHttpServer(const Routes& routes) {
        Router router(server_, [this](const httplib::Request& req) { record(req); });
        routes(router);
        // One request per connection: a kept-alive connection would hold a
        // server thread, and the server's end, for seconds.
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("no free loopback port");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop() before the accept loop runs would be lost, and the loop
        // would never end.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalHttpServer() {
        server_.stop();
        thread_.join();
    }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int port() const { return port_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string url(const std::string& path) const { return "http://" + host() + path; }

    std::vector<ReceivedRequest> received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }
    // How many requests for that path arrived.
    size_t count(const std::string& path) const {
        std::lock_guard lock(mutex_);
        size_t n = 0;
        for (const auto& r : received_) n += r.path == path;
        return n;
    }

private:
    void record(const httplib::Request& req) {
        ReceivedRequest r{req.method, req.path, {}, req.body, req.get_header_value("Content-Type"),
                          req.get_header_value("Range"), {}};
        for (const auto& [k, v] : req.params) r.params.emplace(k, v);
        for (const auto& [k, v] : req.headers) r.headers[k] = v;
        std::lock_guard lock(mutex_);
        received_.push_back(std::move(r));
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<ReceivedRequest> received_;
};

// Holds the handlers that pass it until released; counts who passed.
class Gate {
public:
    ~Gate() { release(); }
    void pass() {
        std::unique_lock lock(mutex_);
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        --waiting_;
        ++passed_;
        changed_.notify_all();
    }
    void release() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Blocks (briefly: the request is already on its way) until n handlers wait.
    void awaitWaiting(int n) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return waiting_ >= n; });
    }
    // Blocks until n handlers have gone through.
    void awaitPassed(int n) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return passed_ >= n; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    int waiting_ = 0;
    int passed_ = 0;
};

// A loopback socket bound and listening but never accepting: connections
// complete through the backlog, requests are sent, nothing answers.
class SilentListener {
public:
    SilentListener() {
        fd_ = test_support::listenOnLoopback(port_);
    }
    ~SilentListener() { ::close(fd_); }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A loopback port nothing listens on (it was free a moment ago).
inline int refusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

}  // namespace test_support

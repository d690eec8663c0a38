#pragma once
// cpp-httplib as the service's HTTP layer. The Debian build is a compiled
// library whose CPPHTTPLIB_* macros are fixed inside it, so everything is
// set through its setters: the pool size, keep-alive, time-outs, the body
// limit, and an exception handler so that no exception text ever reaches a
// client.

#include <memory>

#include "leaderboard/ClientAddress.hpp"
#include "leaderboard/Log.hpp"
#include "leaderboard/Service.hpp"
#include "leaderboard/Settings.hpp"

namespace httplib {
class Server;
}

namespace leaderboard {

class HttpServer {
public:
    HttpServer(Service& service, const Settings& settings, Log& log);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds the listening socket and returns its port (the chosen one for
    // port 0). Raises std::runtime_error.
    int bind();
    // Serves until stop(); requests in flight are finished before it returns.
    void run();
    // From any thread, once running() is true.
    void stop();
    bool running() const;

private:
    void install();
    void configureConnections();
    void installHandlers();
    void installErrorAnswers();
    void installLog();

    Service& service_;
    const Settings& settings_;
    Log& log_;
    ClientAddress clients_;
    std::unique_ptr<httplib::Server> server_;
};

}  // namespace leaderboard

#pragma once
// GET /metrics on a listen address of its own (so that it can stay off the
// public one), served by a thread of its own: one request per connection,
// for a scraper a few times a minute.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <string>
#include <thread>

#include "leaderboard/metrics/Metrics.hpp"

namespace leaderboard {

class MetricsServer {
public:
    // Binds at once; raises std::runtime_error when it cannot.
    MetricsServer(const std::string& host, int port, Metrics& metrics);
    // Stops serving.
    ~MetricsServer();
    MetricsServer(const MetricsServer&) = delete;
    MetricsServer& operator=(const MetricsServer&) = delete;

    int port() const { return port_; }

private:
    void accept();

    Metrics& metrics_;
    boost::asio::io_context context_;
    boost::asio::ip::tcp::acceptor acceptor_;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace leaderboard

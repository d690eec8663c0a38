// Asio's scheduler, inlined at -O2, trips GCC's -Wnull-dereference on a
// pointer it has checked elsewhere; the warning is Asio's, not this file's.
#pragma GCC diagnostic ignored "-Wnull-dereference"

#include "leaderboard/http/HttpServer.hpp"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <stdexcept>
#include <thread>
#include <vector>

#include "leaderboard/http/HttpConnection.hpp"

namespace leaderboard {

namespace net = boost::asio;
using net::ip::tcp;

namespace {

// Out of file descriptors, accepting again at once would spin: wait a bit.
constexpr auto ACCEPT_PAUSE = std::chrono::milliseconds(50);
// Connections the table may hold past its size while those closed to make
// room for them end (a few microseconds later, on their own threads).
constexpr size_t ROOM_SLACK = 64;

net::ip::address listenAddress(const std::string& host) {
    return net::ip::make_address(host == "localhost" ? "127.0.0.1" : host);
}

}  // namespace

namespace {

std::vector<std::unique_ptr<Reactor>> makeReactors(int count) {
    std::vector<std::unique_ptr<Reactor>> reactors;
    for (int i = 0; i < count; ++i) reactors.push_back(std::make_unique<Reactor>());
    return reactors;
}

}  // namespace

HttpServer::HttpServer(const Settings& settings, Log& log, Metrics& metrics)
    : settings_(settings),
      log_(log),
      metrics_(metrics),
      clients_(settings.trustedProxies),
      reactors_(makeReactors(settings.threads)),
      acceptor_(reactors_.front()->context()),
      table_(static_cast<size_t>(settings.maxConnectionsPerAddress)) {
    if (settings.webRoot.empty()) return;
    site_ = StaticSite::load(settings.webRoot);
    log_.info("serving " + std::to_string(site_->fileCount()) + " files from " + settings.webRoot);
}

HttpServer::~HttpServer() = default;

int HttpServer::bind() {
    boost::system::error_code ec;
    const tcp::endpoint endpoint(listenAddress(settings_.listenHost), static_cast<unsigned short>(settings_.listenPort));
    // SO_REUSEADDR lets a restart bind while old connections linger; unlike
    // SO_REUSEPORT it never lets a second instance share the port.
    if (!acceptor_.open(endpoint.protocol(), ec) && !acceptor_.set_option(tcp::acceptor::reuse_address(true), ec) &&
        !acceptor_.bind(endpoint, ec) && !acceptor_.listen(settings_.listenBacklog, ec)) {
        return acceptor_.local_endpoint().port();
    }
    throw std::runtime_error("cannot listen on " + settings_.listenHost + ":" + std::to_string(settings_.listenPort) +
                             ": " + ec.message());
}

void HttpServer::run(Service& service) {
    service_ = &service;
    accept();
    running_ = true;
    std::vector<std::thread> threads;
    for (size_t i = 1; i < reactors_.size(); ++i) threads.emplace_back([this, i] { reactors_[i]->run(); });
    reactors_.front()->run();
    for (std::thread& t : threads) t.join();
    running_ = false;
}

void HttpServer::stop() {
    net::post(acceptor_.get_executor(), [this] {
        boost::system::error_code ignored;
        acceptor_.close(ignored);
        stopping_ = true;
        for (const auto& reactor : reactors_) reactor->stop();  // each thread ends once its connections have
    });
}

bool HttpServer::running() const { return running_; }

Reactor& HttpServer::nextReactor() {
    Reactor& reactor = *reactors_[next_];
    next_ = (next_ + 1) % reactors_.size();
    return reactor;
}

void HttpServer::accept() {
    Reactor& reactor = nextReactor();
    acceptor_.async_accept(reactor.context(), [this, &reactor](boost::system::error_code ec, tcp::socket socket) {
        if (!acceptor_.is_open()) return;
        if (ec) {
            auto pause = std::make_shared<net::steady_timer>(acceptor_.get_executor(), ACCEPT_PAUSE);
            pause->async_wait([this, pause](boost::system::error_code) {
                if (acceptor_.is_open()) accept();
            });
            return;
        }
        admit(std::move(socket), reactor);
        accept();
    });
}

// Past the table's size by a few at most, while the closing ones end.
void HttpServer::admit(tcp::socket socket, Reactor& reactor) {
    boost::system::error_code ec;
    auto address = socket.remote_endpoint(ec).address();
    if (ec) return;  // already gone
    if (address.is_v6() && address.to_v6().is_v4_mapped()) address = address.to_v6().to_v4();
    const std::string peer = address.to_string();
    std::string key = clients_.of(peer, {});
    if (!table_.open(key, !clients_.isTrustedProxy(peer))) return;
    const size_t open = table_.size();  // this one included
    const auto max = static_cast<size_t>(settings_.maxConnections);
    if (open > max && (open > max + ROOM_SLACK || !makeRoom())) {
        table_.close(key);
        return;
    }
    const HttpConnection::Context context{*service_, settings_, clients_, log_, metrics_, *this, reactor, site_.get()};
    auto connection = std::make_shared<HttpConnection>(std::move(socket), context, peer, std::move(key));
    net::post(reactor.context(), [connection] { connection->start(); });
}

bool HttpServer::makeRoom() {
    Reactor* oldest = nullptr;
    auto since = std::chrono::steady_clock::time_point::max();
    for (const auto& reactor : reactors_) {
        if (const auto s = reactor->oldestIdleSince(); s < since) {
            since = s;
            oldest = reactor.get();
        }
    }
    if (!oldest) return false;
    oldest->closeOldestIdle();
    return true;
}

}  // namespace leaderboard

// Asio's scheduler, inlined at -O2, trips GCC's -Wnull-dereference on a
// pointer it has checked elsewhere; the warning is Asio's, not this file's.
#pragma GCC diagnostic ignored "-Wnull-dereference"

#include "leaderboard/http/Reactor.hpp"

#include <boost/asio/post.hpp>

#include "leaderboard/http/HttpConnection.hpp"

namespace leaderboard {

namespace net = boost::asio;

// One thread runs each context: Asio can leave out some of its locking.
Reactor::Reactor() : context_(1), timer_(context_), guard_(net::make_work_guard(context_)) {}

void Reactor::run() {
    sweepLater();
    context_.run();
}

void Reactor::stop() {
    net::post(context_, [this] {
        stopping_ = true;
        for (const auto& handle : connections_) {
            if (const std::shared_ptr<HttpConnection> c = handle.lock()) c->stopWhenIdle();
        }
        guard_.reset();
    });
}

void Reactor::add(std::weak_ptr<HttpConnection> connection) { connections_.push_back(std::move(connection)); }

void Reactor::sweepLater() {
    timer_.expires_after(SWEEP_INTERVAL);
    timer_.async_wait([this](boost::system::error_code ec) {
        if (!ec) sweep();
    });
}

// Ended connections leave the list here, on this thread, whichever thread
// dropped their last owner.
void Reactor::sweep() {
    const auto now = std::chrono::steady_clock::now();
    for (size_t i = 0; i < connections_.size();) {
        if (const std::shared_ptr<HttpConnection> c = connections_[i].lock()) {
            c->closeIfLate(now);
            ++i;
        } else {
            connections_[i] = std::move(connections_.back());
            connections_.pop_back();
        }
    }
    if (!stopping_ || !connections_.empty()) sweepLater();
}

}  // namespace leaderboard

// Asio's scheduler, inlined at -O2, trips GCC's -Wnull-dereference on a
// pointer it has checked elsewhere; the warning is Asio's, not this file's.
#pragma GCC diagnostic ignored "-Wnull-dereference"

#include "leaderboard/http/Reactor.hpp"

#include <boost/asio/post.hpp>

#include "leaderboard/http/HttpConnection.hpp"

namespace leaderboard {

namespace net = boost::asio;

// One thread runs each context: Asio can leave out some of its locking.
Reactor::Reactor()
    : context_(1),
      timer_(context_),
      guard_(net::make_work_guard(context_)),
      oldestIdle_(std::chrono::steady_clock::time_point::max().time_since_epoch().count()) {}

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

Reactor::IdleList::iterator Reactor::becameIdle(HttpConnection& connection) {
    idle_.emplace_back(std::chrono::steady_clock::now(), &connection);
    if (idle_.size() == 1) noteOldestIdle();
    return std::prev(idle_.end());
}

void Reactor::leftIdle(IdleList::iterator entry) {
    const bool oldest = entry == idle_.begin();
    idle_.erase(entry);
    if (oldest) noteOldestIdle();
}

void Reactor::noteOldestIdle() {
    const auto since = idle_.empty() ? std::chrono::steady_clock::time_point::max() : idle_.front().first;
    oldestIdle_.store(since.time_since_epoch().count(), std::memory_order_relaxed);
}

std::chrono::steady_clock::time_point Reactor::oldestIdleSince() const {
    return std::chrono::steady_clock::time_point(
        std::chrono::steady_clock::duration(oldestIdle_.load(std::memory_order_relaxed)));
}

// The one it finds by then: the oldest may have had a request meanwhile.
void Reactor::closeOldestIdle() {
    net::post(context_, [this] {
        if (!idle_.empty()) idle_.front().second->closeIdle();
    });
}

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

#pragma once
// Database connections shared by the worker threads: a thread borrows one
// for a request and gives it back. Connections are made on demand, up to a
// limit; a broken one is dropped instead of being given back.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace leaderboard {

template <typename Connection>
class ConnectionPool {
public:
    using Factory = std::function<std::unique_ptr<Connection>()>;

    ConnectionPool(size_t limit, Factory factory) : limit_(limit), factory_(std::move(factory)) {}

    // Runs `use` with a borrowed connection. If `use` throws, the connection
    // is kept only when `healthy` says it still works.
    template <typename Use, typename Healthy>
    auto with(Use&& use, Healthy&& healthy) {
        std::unique_ptr<Connection> connection = borrow();
        try {
            auto result = use(*connection);
            giveBack(std::move(connection));
            return result;
        } catch (...) {
            if (healthy(*connection)) giveBack(std::move(connection));
            else drop();
            throw;
        }
    }

private:
    std::unique_ptr<Connection> borrow() {
        std::unique_lock lock(mutex_);
        available_.wait(lock, [&] { return !idle_.empty() || made_ < limit_; });
        if (!idle_.empty()) {
            std::unique_ptr<Connection> connection = std::move(idle_.back());
            idle_.pop_back();
            return connection;
        }
        ++made_;
        lock.unlock();
        try {
            return factory_();
        } catch (...) {
            drop();
            throw;
        }
    }

    void giveBack(std::unique_ptr<Connection> connection) {
        {
            std::lock_guard lock(mutex_);
            idle_.push_back(std::move(connection));
        }
        available_.notify_one();
    }

    void drop() {
        {
            std::lock_guard lock(mutex_);
            --made_;
        }
        available_.notify_one();
    }

    const size_t limit_;
    const Factory factory_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<Connection>> idle_;
    size_t made_ = 0;
};

}  // namespace leaderboard

#pragma once
// Database connections shared by the worker threads: a thread borrows one
// for a request and gives it back. Connections are made on demand, up to a
// limit. An idle one is checked before it is lent, and replaced when the
// server has closed it (after a restart, say); a broken one is dropped
// instead of being given back.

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
    // Whether an idle connection can still be used; may read from it.
    using Check = std::function<bool(Connection&)>;
    // Whether a connection whose use failed still works.
    using Healthy = std::function<bool(const Connection&)>;

    // Whether a use that failed on a connection that then turned out broken
    // runs once more on a new one. Only for what may safely run twice.
    enum class Retry { No, OnBrokenConnection };

    ConnectionPool(size_t limit, Factory factory, Check check = nullptr, Healthy healthy = nullptr)
        : limit_(limit), factory_(std::move(factory)), check_(std::move(check)), healthy_(std::move(healthy)) {}

    // Runs `use` with a borrowed connection.
    template <typename Use>
    auto with(Use&& use, Retry retry = Retry::No) {
        for (int attempt = 0;; ++attempt) {
            std::unique_ptr<Connection> connection = borrow();
            try {
                auto result = use(*connection);
                giveBack(std::move(connection));
                return result;
            } catch (...) {
                const bool works = !healthy_ || healthy_(*connection);
                if (works) giveBack(std::move(connection));
                else drop();
                if (works || retry == Retry::No || attempt > 0) throw;
            }
        }
    }

private:
    std::unique_ptr<Connection> borrow() {
        std::unique_lock lock(mutex_);
        available_.wait(lock, [&] { return !idle_.empty() || made_ < limit_; });
        std::unique_ptr<Connection> connection;
        if (!idle_.empty()) {
            connection = std::move(idle_.back());
            idle_.pop_back();
        } else {
            ++made_;
        }
        lock.unlock();
        if (connection && (!check_ || check_(*connection))) return connection;
        connection.reset();  // closed by the server: a new one takes its place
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
    const Check check_;
    const Healthy healthy_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<Connection>> idle_;
    size_t made_ = 0;
};

}  // namespace leaderboard

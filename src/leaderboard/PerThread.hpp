#pragma once
// One object per thread, made on the thread's first use and owned here,
// so that a thread reaches its own without a shared lock: only its first
// use (of each PerThread) looks it up under one.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace leaderboard {

inline std::atomic<uint64_t> perThreadIds{1};

template <typename T>
class PerThread {
public:
    using Factory = std::function<std::unique_ptr<T>()>;

    explicit PerThread(Factory make) : make_(std::move(make)) {}
    PerThread(const PerThread&) = delete;
    PerThread& operator=(const PerThread&) = delete;

    // The calling thread's. Raises what the factory raises.
    T& get() {
        struct Cached {
            uint64_t owner = 0;
            T* item = nullptr;
        };
        thread_local Cached cached;
        if (cached.owner != id_) {
            std::lock_guard lock(mutex_);
            std::unique_ptr<T>& item = items_[std::this_thread::get_id()];
            if (!item) item = make_();
            cached = {id_, item.get()};
        }
        return *cached.item;
    }

    // Every thread's, under the lock that get() takes on a first use.
    template <typename Visit>
    void forEach(Visit&& visit) {
        std::lock_guard lock(mutex_);
        for (auto& [thread, item] : items_) visit(*item);
    }

private:
    const uint64_t id_ = perThreadIds++;
    const Factory make_;
    std::mutex mutex_;
    std::unordered_map<std::thread::id, std::unique_ptr<T>> items_;
};

}  // namespace leaderboard

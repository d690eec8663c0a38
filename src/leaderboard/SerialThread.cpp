/*
 * Callers hand tasks to the worker thread through one queue under a mutex. The worker ends only
 * when it has been told to stop and finds the queue empty.
 */
#include "leaderboard/SerialThread.hpp"

namespace leaderboard {

SerialThread::SerialThread() : thread_([this] { run(); }) {}

SerialThread::~SerialThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void SerialThread::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void SerialThread::run() {
    std::vector<std::function<void()>> tasks;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping, and nothing left
            // The batch is taken whole and run outside the lock, so post() does not wait for a
            // running task.
            tasks.swap(queue_);
        }
        for (const auto& task : tasks) task();
        tasks.clear();
    }
}

}  // namespace leaderboard

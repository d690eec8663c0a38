#pragma once
// Runs tasks one after the other on a thread of its own, in the order they
// were handed over, so that the thread handing them on need not wait.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace leaderboard {

class SerialThread {
public:
    SerialThread();
    // Runs what is still queued, then ends the thread.
    ~SerialThread();
    SerialThread(const SerialThread&) = delete;
    SerialThread& operator=(const SerialThread&) = delete;

    void post(std::function<void()> task);

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::function<void()>> queue_;
    bool stopping_ = false;
    std::thread thread_;  // last: it starts once everything above is ready
};

}  // namespace leaderboard

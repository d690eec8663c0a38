#pragma once
// SIGINT and SIGTERM as a stop request: blocked in every thread, so none is
// interrupted mid-request, and taken by one thread that waits for them.

#include <atomic>

namespace leaderboard {

class StopSignals {
public:
    // Call before any other thread starts: threads inherit the mask.
    // Also ignores SIGPIPE, which a client hanging up would raise.
    StopSignals();

    // The signal that arrived, or 0 once release() was called.
    int wait();
    // Lets wait() return without a signal.
    void release();

private:
    std::atomic<bool> released_ = false;
};

}  // namespace leaderboard

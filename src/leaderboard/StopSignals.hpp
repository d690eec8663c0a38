#pragma once
// SIGINT and SIGTERM as a stop request, through Asio's signal set: blocked
// in every thread but the one that waits for them, so no thread is
// interrupted mid-request and no thread polls.

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>

namespace leaderboard {

class StopSignals {
public:
    // Call before any other thread starts: threads inherit the mask.
    // Also ignores SIGPIPE, which a client hanging up would raise.
    StopSignals();

    // The signal that arrived, or 0 once release() was called; on the one
    // thread that waits.
    int wait();
    // Lets wait() return without a signal; from any thread.
    void release();

private:
    boost::asio::io_context context_;
    boost::asio::signal_set signals_;
};

}  // namespace leaderboard

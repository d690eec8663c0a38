#pragma once
// Where the log's text goes: a file descriptor written only by the log's
// own thread, and never so that the thread can hang on it. A pipe or a
// terminal is written in pieces no larger than the kernel takes at once
// when poll() says there is room, so a reader that stops reading stalls
// the writes, not the thread.

#include <chrono>
#include <string>

namespace leaderboard {

class LogSink {
public:
    explicit LogSink(int fd);

    // Writes from the front of `text` what the descriptor takes within
    // `patience`, and erases it; false when the sink stalled (or failed)
    // before the end.
    bool write(std::string& text, std::chrono::milliseconds patience);

private:
    int fd_;
    bool piecewise_;  // anything but a regular file
};

}  // namespace leaderboard

/*
 * Writes log text to a descriptor, polling before each write and erasing from the caller's string
 * only what was taken, so the rest can be offered again in the next call.
 */
#include "leaderboard/LogSink.hpp"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace leaderboard {

LogSink::LogSink(int fd) : fd_(fd) {
    struct stat info {};
    // When fstat() fails the kind is unknown, and the descriptor is treated like a pipe.
    piecewise_ = fstat(fd, &info) != 0 || !S_ISREG(info.st_mode);
}

bool LogSink::write(std::string& text, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    size_t done = 0;
    bool whole = true;
    while (done < text.size()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{fd_, POLLOUT, 0};
        // Clamped because a negative timeout would make poll() wait forever; 0 still lets a ready
        // descriptor take more.
        const int polled = poll(&ready, 1, static_cast<int>(std::max<long long>(0, left.count())));
        if (polled < 0 && errno == EINTR) continue;
        // A pipe whose reader has gone reports POLLERR; writing to it would raise SIGPIPE.
        if (polled <= 0 || (ready.revents & (POLLERR | POLLHUP | POLLNVAL))) {
            whole = false;
            break;
        }
        // PIPE_BUF bytes fit once a pipe polls writable; more could block.
        const size_t piece = piecewise_ ? std::min<size_t>(PIPE_BUF, text.size() - done) : text.size() - done;
        const ssize_t n = ::write(fd_, text.data() + done, piece);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            whole = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    text.erase(0, done);
    return whole;
}

}  // namespace leaderboard

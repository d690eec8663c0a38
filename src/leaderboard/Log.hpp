#pragma once
// The service's log: one line per event on stderr, with a UTC time stamp.
// Request lines carry method, path, status and duration, never field
// values; anything a client chose is made printable and cut short.

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace leaderboard {

class Log {
public:
    explicit Log(std::FILE* out = stderr) : out_(out) {}

    void info(std::string_view message);
    void request(std::string_view method, std::string_view path, int status, std::chrono::nanoseconds duration);

private:
    void line(const std::string& text);

    std::FILE* out_;
    std::mutex mutex_;
};

// Bytes outside printable ASCII become %XX and the text is cut at `limit`,
// so a client cannot forge or flood log lines.
std::string printable(std::string_view text, size_t limit = 200);

}  // namespace leaderboard

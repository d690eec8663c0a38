#pragma once
// The service's log: one line per event on stderr, with a UTC time stamp.
// Request lines carry method, path, status and duration, never field
// values; anything a client chose is made printable and cut short.
//
// Request lines are gathered per thread and written together, at least
// every FLUSH_INTERVAL: a write and a shared lock for every request cost
// more than the request itself. Other lines are written at once, after the
// request lines gathered so far; the destructor writes what is left.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "leaderboard/PerThread.hpp"

namespace leaderboard {

class Log {
public:
    static constexpr auto FLUSH_INTERVAL = std::chrono::milliseconds(100);

    explicit Log(std::FILE* out = stderr);
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void info(std::string_view message);
    void request(std::string_view method, std::string_view path, int status, std::chrono::nanoseconds duration);
    // Writes the gathered request lines now.
    void flush();

private:
    struct Buffer {
        std::mutex mutex;  // taken by its thread and the flush: hardly ever contended
        std::string text;
    };

    void append(const std::string& text);
    void flushEvery();

    std::FILE* out_;
    PerThread<Buffer> buffers_;
    std::mutex writeMutex_;  // one flush at a time, so each thread's lines stay in order
    std::mutex stopMutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::thread flusher_;  // last: it starts once everything above is ready
};

// Bytes outside printable ASCII become %XX and the text is cut at `limit`,
// so a client cannot forge or flood log lines.
std::string printable(std::string_view text, size_t limit = 200);

}  // namespace leaderboard

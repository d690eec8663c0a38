#pragma once
// The service's log: one line per event on stderr, with a UTC time stamp.
// Request lines carry method, path, status and duration, never field
// values; anything a client chose is made printable and cut short.
//
// Logging never holds a request up. Lines are gathered per thread (a
// shared lock for every request costs more than the request itself) and
// written by the log's own thread at least every FLUSH_INTERVAL, or at
// once for an event line. When the reader of the log stalls, each thread
// keeps up to BUFFER_LIMIT bytes and drops (and counts) what comes beyond,
// and the log says how many once it can write again.
//
// What can come by the thousand a second is summarised: requests refused
// by a rate limit, and failures of one kind (a full disk fails every
// submit) after the first, each as one line a second with a count.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>

#include "leaderboard/LogSink.hpp"
#include "leaderboard/PerThread.hpp"

namespace leaderboard {

class Log {
public:
    static constexpr auto FLUSH_INTERVAL = std::chrono::milliseconds(100);
    static constexpr size_t BUFFER_LIMIT = 256 * 1024;
    static constexpr auto SUMMARY_INTERVAL = std::chrono::seconds(1);
    // How long the last lines may take to go out at the end.
    static constexpr auto STOP_PATIENCE = std::chrono::seconds(1);

    explicit Log(int fd = STDERR_FILENO);
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void info(std::string_view message);
    void request(std::string_view method, std::string_view path, int status, std::chrono::nanoseconds duration);
    // `kind` names what failed ("storage failed"): the first failure of a
    // kind in a summary interval is written, the rest counted.
    void failure(std::string_view kind, std::string_view message);

    // Lines lost to a stalled or failing sink, so far.
    uint64_t droppedLines() const { return dropped_; }

private:
    struct Buffer {
        std::mutex mutex;  // taken by its thread and the writer: hardly ever contended
        std::string text;
    };
    struct Repeats {
        uint64_t count = 0;  // since the last summary
        std::string last;
    };

    void append(const std::string& line);
    void run();
    std::string gathered();
    std::string summaries();

    LogSink sink_;
    PerThread<Buffer> buffers_;
    std::atomic<uint64_t> dropped_ = 0;
    std::atomic<uint64_t> rateLimited_ = 0;
    std::mutex repeatsMutex_;
    std::map<std::string, Repeats, std::less<>> repeats_;
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    bool woken_ = false;
    bool stopping_ = false;
    std::thread writer_;  // last: it starts once everything above is ready
};

// Bytes outside printable ASCII become %XX and the text is cut at `limit`,
// so a client cannot forge or flood log lines.
std::string printable(std::string_view text, size_t limit = 200);

}  // namespace leaderboard

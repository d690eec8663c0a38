/*
 * Turns events into text on the calling thread and hands it to the sink on a writer thread. A line
 * goes into the caller's own buffer; the writer wakes at its interval or on an info() line, moves
 * the buffers into its pending text, adds summaries when they are due and writes. Rate-limit
 * refusals and repeated failures bypass the buffers: they raise counters that the next summary
 * turns into lines.
 */
#include "leaderboard/Log.hpp"

#include <algorithm>
#include <ctime>

namespace leaderboard {

namespace {

// The date and time to the second change once a second: each thread keeps
// its last one, so most lines only print their milliseconds.
std::string timestamp() {
    struct Second {
        std::time_t seconds = -1;
        char text[24] = {};
    };
    thread_local Second last;
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    if (seconds != last.seconds) {
        std::tm utc{};
        gmtime_r(&seconds, &utc);
        std::strftime(last.text, sizeof last.text, "%Y-%m-%dT%H:%M:%S", &utc);
        last.seconds = seconds;
    }
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    char full[40];
    std::snprintf(full, sizeof full, "%s.%03dZ", last.text, static_cast<int>(millis));
    return full;
}

}  // namespace

std::string printable(std::string_view text, size_t limit) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text.substr(0, limit)) {
        // Unsigned, or bytes from 0x80 up could be negative and index outside HEX. '%' is escaped
        // too, so a literal "%20" comes out as "%2520" and stays distinct from a space.
        const auto byte = static_cast<unsigned char>(c);
        if (byte > 0x20 && byte < 0x7f && c != '%') {
            out += c;
        } else {
            out += '%';
            out += HEX[byte >> 4];
            out += HEX[byte & 0xf];
        }
    }
    if (text.size() > limit) out += "...";
    return out;
}

Log::Log(int fd)
    : sink_(fd), buffers_([] { return std::make_unique<Buffer>(); }), writer_([this] { run(); }) {}

Log::~Log() {
    {
        // Set under the mutex, so the writer cannot miss it between testing its condition and
        // going to sleep; join() then waits for its last pass.
        std::lock_guard lock(wakeMutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    writer_.join();
}

void Log::info(std::string_view message) {
    // Appended before the wake-up: the other way round, the writer could collect too early and
    // leave the line for its next interval.
    append(timestamp() + " " + std::string(message) + "\n");
    {
        std::lock_guard lock(wakeMutex_);
        woken_ = true;
    }
    wake_.notify_one();
}

void Log::failure(std::string_view kind, std::string_view message) {
    {
        std::lock_guard lock(repeatsMutex_);
        // An entry, even with count 0, means the kind was reported recently, so this failure is
        // only counted.
        auto it = repeats_.find(kind);
        if (it != repeats_.end()) {
            ++it->second.count;
            it->second.last = message;
            return;
        }
        repeats_.emplace(std::string(kind), Repeats{});
    }
    info(std::string(kind) + ": " + std::string(message));
}

void Log::request(std::string_view method, std::string_view path, int status, std::chrono::nanoseconds duration) {
    if (status == 429) {
        ++rateLimited_;
        return;
    }
    // In whole microseconds: formatting a floating-point number costs more.
    const long long us = (duration.count() + 500) / 1000;
    char ms[32];
    // 1234567 ns rounds to 1235 us and prints as 1.235ms; the zero padding makes 5 us read
    // 0.005ms.
    std::snprintf(ms, sizeof ms, "%lld.%03lldms", us / 1000, us % 1000);
    append(timestamp() + " " + printable(method, 16) + " " + printable(path) + " " + std::to_string(status) + " " + ms +
           "\n");
}

void Log::append(const std::string& line) {
    Buffer& buffer = buffers_.get();
    std::lock_guard lock(buffer.mutex);
    if (buffer.text.size() + line.size() > BUFFER_LIMIT) {
        ++dropped_;
        return;
    }
    buffer.text += line;
}

// Joins the text buffer by buffer, so time stamps of different threads need not ascend in the
// output.
std::string Log::gathered() {
    std::string text;
    buffers_.forEach([&](Buffer& buffer) {
        std::lock_guard hold(buffer.mutex);
        text += buffer.text;
        buffer.text.clear();
    });
    return text;
}

// The counts since the last summary, each kind's then reset; a kind that
// did not repeat is forgotten, so its next failure is written in full.
std::string Log::summaries() {
    std::string text;
    const std::string stamp = timestamp();
    {
        std::lock_guard lock(repeatsMutex_);
        for (auto it = repeats_.begin(); it != repeats_.end();) {
            if (it->second.count == 0) {
                it = repeats_.erase(it);
                continue;
            }
            text += stamp + " " + it->first + ": " + std::to_string(it->second.count) +
                    " more in the last second, the last: " + it->second.last + "\n";
            // The entry stays: five failures in one interval give one full line and "4 more", and
            // a kind that keeps failing is then only counted.
            it->second.count = 0;
            ++it;
        }
    }
    // Reads and resets in one step, so a refusal counted meanwhile is not lost.
    if (const uint64_t refused = rateLimited_.exchange(0)) {
        text += stamp + " rate limits refused " + std::to_string(refused) + " requests (429) in the last second\n";
    }
    return text;
}

// What the sink does not take stays pending, up to a bound: beyond it the
// oldest text is dropped, counted by its lines.
void Log::run() {
    constexpr size_t PENDING_LIMIT = 4 * BUFFER_LIMIT;
    std::string pending;
    uint64_t reportedDrops = 0;
    auto nextSummary = std::chrono::steady_clock::now() + SUMMARY_INTERVAL;
    std::unique_lock lock(wakeMutex_);
    for (;;) {
        wake_.wait_for(lock, FLUSH_INTERVAL, [&] { return woken_ || stopping_; });
        woken_ = false;
        // Copied while the lock is held; the work below runs unlocked, so info() does not wait for
        // the sink.
        const bool last = stopping_;
        lock.unlock();
        pending += gathered();
        if (last || std::chrono::steady_clock::now() >= nextSummary) {
            pending += summaries();
            if (const uint64_t drops = dropped_; drops != reportedDrops) {
                pending += timestamp() + " log: " + std::to_string(drops - reportedDrops) +
                           " lines dropped while its reader did not keep up\n";
                reportedDrops = drops;
            }
            nextSummary = std::chrono::steady_clock::now() + SUMMARY_INTERVAL;
        }
        if (pending.size() > PENDING_LIMIT) {
            // With 100 bytes too many, the search starts at index 100 and the cut falls after the
            // next newline, so the kept text starts on a fresh line. Without a newline everything
            // goes.
            const size_t cut = pending.find('\n', pending.size() - PENDING_LIMIT);
            const size_t end = cut == std::string::npos ? pending.size() : cut + 1;
            dropped_ += static_cast<uint64_t>(std::count(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
            pending.erase(0, end);
        }
        sink_.write(pending, last ? std::chrono::milliseconds(STOP_PATIENCE) : FLUSH_INTERVAL);
        if (last) return;
        lock.lock();
    }
}

}  // namespace leaderboard

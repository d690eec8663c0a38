/*
 * Formats log lines and gathers them in one buffer per thread, which flush() empties into a single
 * write. A flush comes from the timer thread, from a buffer that has grown full, from info() or
 * from the destructor. Locks are taken in the order writeMutex_, the PerThread lock, then a
 * buffer's own, and no buffer is locked during the write itself.
 */
#include "leaderboard/Log.hpp"

#include <ctime>

namespace leaderboard {

namespace {

// A buffer this full is written by its own thread at once.
constexpr size_t BUFFER_LIMIT = 64 * 1024;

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
        const auto byte = static_cast<unsigned char>(c);
        // Space and '%' are escaped too, so the fields stay separable and escapes unambiguous: "a
        // b%" becomes "a%20b%25". The limit counts input bytes, so the result can be three times
        // as long.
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

Log::Log(std::FILE* out)
    : out_(out), buffers_([] { return std::make_unique<Buffer>(); }), flusher_([this] { flushEvery(); }) {}

Log::~Log() {
    {
        // Under the lock, so the flusher cannot miss the change between checking stopping_ and
        // going to sleep.
        std::lock_guard lock(stopMutex_);
        stopping_ = true;
    }
    stopped_.notify_one();
    flusher_.join();
    flush();
}

void Log::info(std::string_view message) {
    append(timestamp() + " " + std::string(message) + "\n");
    flush();
}

void Log::request(std::string_view method, std::string_view path, int status, std::chrono::nanoseconds duration) {
    // In whole microseconds: formatting a floating-point number costs more.
    const long long us = (duration.count() + 500) / 1000;
    char ms[32];
    std::snprintf(ms, sizeof ms, "%lld.%03lldms", us / 1000, us % 1000);
    append(timestamp() + " " + printable(method, 16) + " " + printable(path) + " " + std::to_string(status) + " " + ms +
           "\n");
}

void Log::append(const std::string& text) {
    Buffer& buffer = buffers_.get();
    bool full = false;
    {
        std::lock_guard lock(buffer.mutex);
        buffer.text += text;
        full = buffer.text.size() >= BUFFER_LIMIT;
    }
    // Only after buffer.mutex is released: flush() locks this buffer as well and would deadlock.
    if (full) flush();
}

void Log::flush() {
    std::lock_guard write(writeMutex_);
    std::string text;
    buffers_.forEach([&](Buffer& buffer) {
        std::lock_guard hold(buffer.mutex);
        text += buffer.text;
        buffer.text.clear();
    });
    if (text.empty()) return;
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fflush(out_);
}

void Log::flushEvery() {
    std::unique_lock lock(stopMutex_);
    // wait_for returns false when the interval passes and true once stopping_ is set. The lock is
    // dropped while flushing, so the destructor need not wait for a write to set it.
    while (!stopped_.wait_for(lock, FLUSH_INTERVAL, [&] { return stopping_; })) {
        lock.unlock();
        flush();
        lock.lock();
    }
}

}  // namespace leaderboard

#include "leaderboard/Log.hpp"

#include <ctime>

namespace leaderboard {

namespace {

std::string timestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    char full[40];
    std::snprintf(full, sizeof full, "%s.%03dZ", text, static_cast<int>(millis));
    return full;
}

}  // namespace

std::string printable(std::string_view text, size_t limit) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text.substr(0, limit)) {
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

void Log::info(std::string_view message) { line(std::string(message)); }

void Log::request(std::string_view method, std::string_view path, int status, std::chrono::nanoseconds duration) {
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.3fms", std::chrono::duration<double, std::milli>(duration).count());
    line(printable(method, 16) + " " + printable(path) + " " + std::to_string(status) + " " + ms);
}

void Log::line(const std::string& text) {
    const std::string full = timestamp() + " " + text + "\n";
    std::lock_guard lock(mutex_);
    std::fwrite(full.data(), 1, full.size(), out_);
    std::fflush(out_);
}

}  // namespace leaderboard

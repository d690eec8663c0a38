#pragma once
// The service's settings: defaults in code, overridden by environment
// variables (KALDORA_LEADERBOARD_...), overridden in turn by flags.

#include <cstddef>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace leaderboard {

enum class SqliteSync { Full, Normal };

struct RateLimits {
    // Requests per minute per client address; 0 turns the limit off.
    int fetchPerMinute = 120;
    int submitPerMinute = 12;
    int healthzPerMinute = 600;
};

struct Settings {
    std::string listenHost = "127.0.0.1";
    int listenPort = 8080;  // 0 picks a free port, reported in the log
    std::string database;   // "sqlite:PATH" or "postgresql://..."
    SqliteSync sqliteSync = SqliteSync::Full;
    int busyTimeoutMs = 5000;
    int threads = 0;  // run requests; connections waiting for bytes hold none. 0: defaultThreadCount()
    int pgConnections = 16;  // per instance; SQLite has a reader for each thread
    int keepAliveMaxRequests = 1000;
    // Longer than the upstream keep-alive of deploy/nginx.conf (60 s), so
    // that nginx, not the service, closes an idle connection: otherwise
    // nginx may send a request on a connection the service is closing.
    int keepAliveTimeoutSeconds = 75;
    int readTimeoutSeconds = 5;  // a whole request, from its first byte
    int writeTimeoutSeconds = 5;
    size_t maxBodyBytes = 2048;
    size_t maxHeaderBytes = 8192;  // request line and header fields together
    int maxConnections = 4096;
    // A browser opens six; a few dozen clients behind one address still
    // fit. Trusted proxies have no share.
    int maxConnectionsPerAddress = 64;
    int listenBacklog = 4096;  // the kernel caps it at net.core.somaxconn
    RateLimits limits;
    std::vector<std::string> trustedProxies;
    // Where GET /metrics answers; no host: nowhere.
    std::string metricsHost;
    int metricsPort = 0;
    // A folder whose files are served beside the API (the web edition); empty: none.
    std::string webRoot;
    bool help = false;
};

// A bad flag, value or environment variable; the message names it.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads one environment variable; null when unset.
using Environment = std::function<const char*(const char* name)>;

// The process environment.
Environment processEnvironment();

// One service thread per core: a request holds its thread only while it
// computes or reads SQLite (a submit's commit is waited for elsewhere), so
// more threads would only take turns on the cores. With PostgreSQL a thread
// waits for each statement: then at least one per pooled connection.
int defaultThreadCount(const Settings& settings);

// The settings from the environment and the arguments after the program name.
Settings parseSettings(std::span<const char* const> args, const Environment& env);

// "sqlite:<data folder>/leaderboard.db", the data folder being
// KALDORA_DATA_DIR, else $XDG_DATA_HOME/kaldora, else ~/.local/share/kaldora.
std::string defaultDatabase(const Environment& env);

// What --help prints.
std::string helpText(const Environment& env);

}  // namespace leaderboard

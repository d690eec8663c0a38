/*
 * Turns environment variables and command-line arguments into Settings and writes the --help text.
 * One table pairs each flag with its variable, a function that prints its value and one that
 * applies a new value; addOptions feeds it to the command line for both parseSettings and
 * helpText, so the options accepted and the options described stay the same. The apply functions
 * raise SettingsError, which crosses the parser as std::invalid_argument and becomes a
 * SettingsError again in parseSettings. The database and then the thread count are filled in after
 * parsing, as the second depends on the first.
 */
#include "leaderboard/Settings.hpp"

#include "platform/core/CommandLine.hpp"
#include "platform/store/LocalStore.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <sstream>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>

namespace leaderboard {

namespace {

// hardware_concurrency may return 0 when the count is unknown; that and a single core both give 2.
int coreCount() { return std::max(2, static_cast<int>(std::thread::hardware_concurrency())); }

// One row of the option table, used for both parsing and help. apply raises SettingsError on a
// value it refuses and leaves the settings as they were.
struct Option {
    const char* flag;
    const char* env;        // null: no environment override
    const char* valueName;  // null: a switch without value
    std::string about;
    std::function<std::string(const Settings&)> shown;  // the value --help prints
    std::function<void(Settings&, std::string_view)> apply;
};

// The whole text must be the number: from_chars skips no white space and takes no '+', and the
// test of end refuses "12x". Empty text and a number too large for int come back as an error code;
// min and max are themselves allowed.
int parseInt(std::string_view text, int min, int max) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value < min || value > max) {
        throw SettingsError("expected a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
                            ", got \"" + std::string(text) + "\"");
    }
    return value;
}

// inet_pton takes numeric addresses only, so no name is looked up. Sixteen bytes hold an IPv6
// address, the larger of the two.
bool isIpAddress(const std::string& text) {
    unsigned char buffer[16];
    return inet_pton(AF_INET, text.c_str(), buffer) == 1 || inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}

std::pair<std::string, int> hostAndPort(std::string_view value) {
    const size_t colon = value.rfind(':');
    if (colon == std::string_view::npos || colon == 0) throw SettingsError("expected HOST:PORT");
    std::string host(value.substr(0, colon));
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (!isIpAddress(host) && host != "localhost") throw SettingsError("the host must be an IP address or localhost");
    return {host, parseInt(value.substr(colon + 1), 0, 65535)};
}

void applyListen(Settings& s, std::string_view value) { std::tie(s.listenHost, s.listenPort) = hostAndPort(value); }

// An empty metricsHost is what marks the metrics as off, so the port may keep its old value.
void applyMetricsListen(Settings& s, std::string_view value) {
    if (value.empty() || value == "off") {
        s.metricsHost.clear();
        return;
    }
    std::tie(s.metricsHost, s.metricsPort) = hostAndPort(value);
}

void applyDatabase(Settings& s, std::string_view value) {
    // "sqlite:" is 7 characters long, so the size test asks for at least one character of path.
    const bool sqlite = value.starts_with("sqlite:") && value.size() > 7;
    const bool postgres = value.starts_with("postgresql://") || value.starts_with("postgres://");
    if (!sqlite && !postgres) throw SettingsError("expected sqlite:PATH or postgresql://...");
    s.database = value;
}

void applySync(Settings& s, std::string_view value) {
    if (value == "full") s.sqliteSync = SqliteSync::Full;
    else if (value == "normal") s.sqliteSync = SqliteSync::Normal;
    else throw SettingsError("expected full or normal");
}

void applyProxies(Settings& s, std::string_view value) {
    std::vector<std::string> proxies;
    std::string item;
    std::istringstream list{std::string(value)};
    while (std::getline(list, item, ',')) {
        if (item.empty()) continue;
        if (!isIpAddress(item)) throw SettingsError("\"" + item + "\" is no IP address");
        proxies.push_back(item);
    }
    s.trustedProxies = std::move(proxies);
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ",") + item;
    return out.empty() ? "(none)" : out;
}

// An integer option bound to one member.
Option intOption(const char* flag, const char* env, const char* valueName, const char* about, int Settings::*member,
                 int min, int max) {
    // The member pointer is captured by value and the Settings come as a parameter, so the same
    // option can print the defaults from one object and write a value into another.
    return {flag, env, valueName, about, [member](const Settings& s) { return std::to_string(s.*member); },
            [member, min, max](Settings& s, std::string_view v) { s.*member = parseInt(v, min, max); }};
}

// The limits sit in a struct inside Settings, where an int Settings::* cannot point, so these
// options have a helper of their own that goes through s.limits.
Option limitOption(const char* flag, const char* env, const char* kind, int RateLimits::*member) {
    return {flag, env, "N", std::string(kind) + " requests per minute per client address (0: no limit)",
            [member](const Settings& s) { return std::to_string(s.limits.*member); },
            [member](Settings& s, std::string_view v) { s.limits.*member = parseInt(v, 0, 1'000'000); }};
}

// Built on the first call and kept for the life of the program. addOptions hands out callbacks
// that refer to its elements, so the table must not become a temporary or change later.
const std::vector<Option>& options() {
    static const std::vector<Option> table = [] {
        std::vector<Option> t;
        t.reserve(24);
        t.push_back({"--listen", "KALDORA_LEADERBOARD_LISTEN", "HOST:PORT", "address to listen on (port 0: any free port)",
                     [](const Settings& s) { return s.listenHost + ":" + std::to_string(s.listenPort); },
                     applyListen});
        t.push_back({"--db", "KALDORA_LEADERBOARD_DB", "URL", "storage: sqlite:PATH or postgresql://USER@HOST/DB",
                     [](const Settings& s) { return s.database; }, applyDatabase});
        t.push_back({"--sqlite-sync", "KALDORA_LEADERBOARD_SQLITE_SYNC", "full|normal",
                     "SQLite synchronous mode (normal may lose the last games on power loss, never on a crash)",
                     [](const Settings& s) { return s.sqliteSync == SqliteSync::Full ? "full" : "normal"; },
                     applySync});
        t.push_back(intOption("--busy-timeout", "KALDORA_LEADERBOARD_BUSY_TIMEOUT", "MS",
                              "how long SQLite waits for a lock held elsewhere", &Settings::busyTimeoutMs, 0, 600'000));
        // Settings::threads is 0 until parseSettings fills it in, so the help prints the rule
        // instead of a number. The lower bound of 2 keeps 0 free to mean that no value was given.
        t.push_back({"--threads", "KALDORA_LEADERBOARD_THREADS", "N",
                     "threads that run requests; connections waiting for bytes hold none",
                     [](const Settings&) {
                         return "one per core (" + std::to_string(coreCount()) +
                                "); with PostgreSQL at least --pg-connections";
                     },
                     [](Settings& s, std::string_view v) { s.threads = parseInt(v, 2, 4096); }});
        t.push_back(intOption("--pg-connections", "KALDORA_LEADERBOARD_PG_CONNECTIONS", "N",
                              "PostgreSQL connections per instance; requests beyond them wait for one",
                              &Settings::pgConnections, 1, 1024));
        t.push_back(intOption("--keep-alive-max", "KALDORA_LEADERBOARD_KEEP_ALIVE_MAX", "N",
                              "requests served on one connection before it is closed", &Settings::keepAliveMaxRequests,
                              1, 100'000));
        t.push_back(intOption("--keep-alive-timeout", "KALDORA_LEADERBOARD_KEEP_ALIVE_TIMEOUT", "SECONDS",
                              "how long an idle connection is kept (longer than a proxy's own keep-alive)",
                              &Settings::keepAliveTimeoutSeconds, 0, 3600));
        t.push_back(intOption("--read-timeout", "KALDORA_LEADERBOARD_READ_TIMEOUT", "SECONDS",
                              "longest time to receive one whole request, from its first byte",
                              &Settings::readTimeoutSeconds, 1, 3600));
        t.push_back(intOption("--write-timeout", "KALDORA_LEADERBOARD_WRITE_TIMEOUT", "SECONDS",
                              "longest wait for a client to take an answer", &Settings::writeTimeoutSeconds, 1, 3600));
        // parseInt has checked the range before the cast to size_t, so no negative number can turn
        // into a huge size; the same holds for --max-header.
        t.push_back({"--max-body", "KALDORA_LEADERBOARD_MAX_BODY", "BYTES", "largest request body accepted",
                     [](const Settings& s) { return std::to_string(s.maxBodyBytes); },
                     [](Settings& s, std::string_view v) { s.maxBodyBytes = static_cast<size_t>(parseInt(v, 64, 8192)); }});
        t.push_back({"--max-header", "KALDORA_LEADERBOARD_MAX_HEADER", "BYTES",
                     "largest request line and header fields together (beyond: 431)",
                     [](const Settings& s) { return std::to_string(s.maxHeaderBytes); },
                     [](Settings& s, std::string_view v) { s.maxHeaderBytes = static_cast<size_t>(parseInt(v, 1024, 65536)); }});
        t.push_back(intOption("--max-connections", "KALDORA_LEADERBOARD_MAX_CONNECTIONS", "N",
                              "open connections at most; when full, the one idle longest is closed for a new one",
                              &Settings::maxConnections, 1, 1'000'000));
        t.push_back(intOption("--max-connections-per-address", "KALDORA_LEADERBOARD_MAX_CONNECTIONS_PER_ADDRESS", "N",
                              "open connections of one client address at most, trusted proxies apart (0: no share)",
                              &Settings::maxConnectionsPerAddress, 0, 1'000'000));
        t.push_back(intOption("--backlog", "KALDORA_LEADERBOARD_BACKLOG", "N",
                              "connections the kernel queues before they are accepted", &Settings::listenBacklog, 1,
                              65535));
        t.push_back(limitOption("--fetch-limit", "KALDORA_LEADERBOARD_FETCH_LIMIT", "getPlayers", &RateLimits::fetchPerMinute));
        t.push_back(limitOption("--submit-limit", "KALDORA_LEADERBOARD_SUBMIT_LIMIT", "submitPlayer",
                                &RateLimits::submitPerMinute));
        t.push_back(limitOption("--healthz-limit", "KALDORA_LEADERBOARD_HEALTHZ_LIMIT", "/healthz",
                                &RateLimits::healthzPerMinute));
        t.push_back({"--trusted-proxy", "KALDORA_LEADERBOARD_TRUSTED_PROXY", "ADDR[,ADDR...]",
                     "proxies whose X-Real-IP header names the client", [](const Settings& s) { return joined(s.trustedProxies); },
                     applyProxies});
        t.push_back({"--metrics-listen", "KALDORA_LEADERBOARD_METRICS_LISTEN", "HOST:PORT",
                     "where GET /metrics answers in the Prometheus text format (keep it off public addresses)",
                     [](const Settings& s) {
                         return s.metricsHost.empty() ? std::string("off") : s.metricsHost + ":" + std::to_string(s.metricsPort);
                     },
                     applyMetricsListen});
        // The path is stored without a check. "none" is only what the help shows for an empty one.
        t.push_back({"--web-root", "KALDORA_LEADERBOARD_WEB_ROOT", "DIR",
                     "serve this folder's files beside the API (the web edition's page)",
                     [](const Settings& s) { return s.webRoot.empty() ? std::string("none") : s.webRoot; },
                     [](Settings& s, std::string_view v) { s.webRoot = std::string(v); }});
        return t;
    }();
    return table;
}

// The command line of the service: every option of the table, with its
// default in --help when `defaults` are given. A refused value raises
// SettingsError naming the flag or the variable.
void addOptions(platform::CommandLine& line, Settings& s, const Settings* defaults) {
    for (const Option& option : options()) {
        std::string about = option.about;
        if (defaults && option.shown) about += " [default: " + option.shown(*defaults) + "]";
        // The callback keeps references: s has to live as long as the callback may be called,
        // while option lives in the static table.
        line.option(option.flag, option.valueName, option.env ? option.env : "", about, [&s, &option](const std::string& v) {
            try {
                option.apply(s, v);
            } catch (const SettingsError& e) {
                // parseSettings catches std::invalid_argument around the parse, and SettingsError
                // is a runtime_error that would pass it by, so the type is changed here.
                throw std::invalid_argument(e.what());
            }
        });
    }
    line.footer("The word list for names is the built-in one, or the file named by KALDORA_WORD_LIST.\n");
}

constexpr const char* DESCRIPTION =
    "kaldora-leaderboard: the leaderboard service of Kaldora.\n\n"
    "Each option may also be given by its environment variable; a flag wins.\n";

}  // namespace

Environment processEnvironment() {
    return [](const char* name) { return std::getenv(name); };
}

std::string defaultDatabase(const Environment& env) {
    return "sqlite:" + (platform::dataDirectoryFor(env) / "leaderboard.db").string();
}

// Looks at the database, so that must be set first. With 8 cores and 16 PostgreSQL connections
// this gives 16; with SQLite it gives 8.
int defaultThreadCount(const Settings& settings) {
    return settings.database.starts_with("sqlite:") ? coreCount() : std::max(coreCount(), settings.pgConnections);
}

Settings parseSettings(std::span<const char* const> args, const Environment& env) {
    Settings s;
    platform::CommandLine line("kaldora-leaderboard", DESCRIPTION);
    addOptions(line, s, nullptr);
    try {
        s.help = !line.parse(std::vector<std::string>(args.begin(), args.end()), env);
    } catch (const std::invalid_argument& e) {
        throw SettingsError(std::string(e.what()) + " (see --help)");
    }
    // Skipped for --help, which needs no data folder. This has to come before the thread count,
    // because defaultThreadCount reads the prefix of the database and treats an empty one like
    // PostgreSQL.
    if (s.database.empty() && !s.help) s.database = defaultDatabase(env);
    if (s.threads == 0) s.threads = defaultThreadCount(s);
    return s;
}

// Shows the defaults, not the values that variables or flags would set; env serves only to find
// the default database.
std::string helpText(const Environment& env) {
    Settings defaults;
    try {
        // The help must still come out when no data folder is found, so a SettingsError is
        // replaced by a hint in the text.
        defaults.database = defaultDatabase(env);
    } catch (const SettingsError&) {
        defaults.database = "(none: set KALDORA_DATA_DIR)";
    }
    Settings unused;
    platform::CommandLine line("kaldora-leaderboard", DESCRIPTION);
    addOptions(line, unused, &defaults);
    return line.help();
}

}  // namespace leaderboard

/*
 * Gives a game on the default host a leaderboard service of its own when nothing listens there.
 * startForThisGame fills a Plan from the game's settings and hands it to startIfNeeded, which
 * probes the host, starts the program and polls /healthz until it is ready. The result owns the
 * process; null means that this game runs none, whether because none was wanted, something already
 * answers or the start failed. Problems in starting the service are told as lines of text, so the
 * game can go on without it.
 */
#include "game/app/LocalLeaderboard.hpp"

#include <curl/curl.h>

#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "game/manager/GameManager.hpp"
#include "game/model/LeaderboardClient.hpp"
#include "platform/store/LocalStore.hpp"


namespace app {

const char* const LOCAL_LEADERBOARD_HELP =
    "\n"
    "When the leaderboard host is the default 127.0.0.1:8080 and nothing answers\n"
    "there, the game starts the kaldora-leaderboard installed beside it, on SQLite\n"
    "in the data folder (its log: leaderboard.log there), and stops it at the end.\n"
    "A service already answering there is used; --offline and --server elsewhere\n"
    "start nothing.\n";

namespace {

using std::chrono::milliseconds;

constexpr milliseconds FIRST_PROBE_TIME_OUT{500};
// The pause between polls; each poll may itself take four times this, 200 ms.
constexpr milliseconds PROBE_INTERVAL{50};

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

// Until the service answers /healthz with 200, ends, or `within` passes.
bool waitUntilHealthy(ServiceProcess& process, const std::string& host, milliseconds within) {
    // The steady clock is not moved by changes to the system time. The deadline is tested only
    // between rounds, so the wait can overrun by about one probe and one pause.
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < deadline) {
        // A process that has ended will never answer, so the rest of the time is not waited out.
        if (!process.running()) return false;
        if (probeHealth(host, PROBE_INTERVAL * 4) == HealthAnswer::Healthy) return true;
        std::this_thread::sleep_for(PROBE_INTERVAL);
    }
    return false;
}

std::vector<std::string> serviceArguments(const LocalLeaderboard::Plan& plan) {
    return {"--listen", plan.host, "--db", "sqlite:" + (plan.dataFolder / "leaderboard.db").string()};
}

}  // namespace

// NobodyThere means only that no connection could be made. A timeout, another status or a failure
// to set up curl gives Other, on which startIfNeeded starts nothing.
HealthAnswer probeHealth(const std::string& host, milliseconds timeout) {
    const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return HealthAnswer::Other;
    const std::string url = "http://" + host + "/healthz";
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_NOPROXY, "*");  // a proxy setting must not send a local probe away
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    // Without a callback libcurl would print the body to standard output, and returning less than
    // it was given would abort the transfer. The plus makes the lambda a plain function pointer,
    // which a variadic call needs.
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, +[](char*, size_t size, size_t count, void*) {
        return size * count;  // the body does not matter, only the status
    });
    const CURLcode result = curl_easy_perform(curl.get());
    if (result == CURLE_COULDNT_CONNECT) return HealthAnswer::NobodyThere;
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    // Both tests are needed: a transfer that times out in the body can already have a 200.
    return result == CURLE_OK && status == 200 ? HealthAnswer::Healthy : HealthAnswer::Other;
}

std::filesystem::path LocalLeaderboard::besideThisProgram() {
    std::error_code error;
    // A Linux link to the running program. On failure the empty path makes startIfNeeded report
    // that no service is installed.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path() / "kaldora-leaderboard";
}

std::unique_ptr<LocalLeaderboard> LocalLeaderboard::startIfNeeded(const Plan& plan, std::ostream& notes) {
    if (plan.offline || plan.host != plan.defaultHost) return nullptr;
    if (probeHealth(plan.host, FIRST_PROBE_TIME_OUT) != HealthAnswer::NobodyThere) return nullptr;
    const std::string nobody = "no leaderboard service answers at " + plan.host;
    std::error_code error;
    if (plan.program.empty() || !std::filesystem::is_regular_file(plan.program, error)) {
        notes << nobody << " and no kaldora-leaderboard is installed beside this program to start; "
              << "playing without it\n";
        return nullptr;
    }
    // Comes before the start because the log and the database both go into this folder; one that
    // already exists is no error.
    std::filesystem::create_directories(plan.dataFolder, error);
    const auto log = plan.dataFolder / "leaderboard.log";
    std::unique_ptr<ServiceProcess> process;
    try {
        process = std::make_unique<ServiceProcess>(plan.program, serviceArguments(plan), log);
    } catch (const std::runtime_error& e) {
        notes << nobody << ", and starting one failed: " << e.what() << '\n';
        return nullptr;
    }
    if (!waitUntilHealthy(*process, plan.host, plan.readyWithin)) {
        notes << "the leaderboard service started for this game is not ready; see " << log.string() << '\n';
        // A slow service that still runs is kept, as it may answer later; only one that has ended
        // is given up.
        if (!process->running()) return nullptr;
    }
    return std::unique_ptr<LocalLeaderboard>(new LocalLeaderboard(std::move(process)));
}

std::unique_ptr<LocalLeaderboard> LocalLeaderboard::startForThisGame(bool offline, const std::string& program,
                                                                     std::ostream& errors) {
    Plan plan;
    plan.host = manager::GameManager::API_HOST_URL;
    plan.defaultHost = manager::GameManager::API_HOST_LOCAL_URL;
    plan.offline = offline;
    plan.program = besideThisProgram();
    plan.dataFolder = platform::dataDirectory();
    // The wait for readiness is as long as the client's own time limit for a fetch, taken as whole
    // milliseconds.
    plan.readyWithin = milliseconds(static_cast<int64_t>(model::LeaderboardClient::FETCH_TIME_OUT));
    // Notes are collected first so that each line can carry the program's name in front; they
    // appear only once the wait is over.
    std::ostringstream notes;
    auto service = startIfNeeded(plan, notes);
    std::istringstream lines(notes.str());
    for (std::string line; std::getline(lines, line);) errors << program << ": " << line << '\n';
    return service;
}

}  // namespace app

#pragma once
// The installed game's own leaderboard: when the game would talk to the
// default local address and nothing answers there, it starts the
// kaldora-leaderboard installed beside it on SQLite in the player's data
// folder, waits until /healthz answers (at most as long as the game waits
// for its first request), and stops it when the game ends. A service that
// already answers there is used as it is; offline play or another host
// starts nothing. The service's output goes to leaderboard.log in the data
// folder.

#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "game/app/ServiceProcess.hpp"

namespace app {

// What --help says about it.
extern const char* const LOCAL_LEADERBOARD_HELP;

// How a GET of /healthz went.
enum class HealthAnswer {
    Healthy,      // 200
    Other,        // something answered, but not 200 (or not in time)
    NobodyThere,  // the connection was refused
};

HealthAnswer probeHealth(const std::string& host, std::chrono::milliseconds timeout);

class LocalLeaderboard {
public:
    struct Plan {
        std::string host;                    // HOST:PORT the game talks to
        std::string defaultHost;             // the only host a service is started for
        bool offline = false;
        std::filesystem::path program;       // the service's executable
        std::filesystem::path dataFolder;    // its database and log go here
        std::chrono::milliseconds readyWithin{10000};
    };

    // The service started for `plan`, or null when none is needed or it
    // cannot be; what went wrong is said on `notes`, and the game plays on
    // (its requests then fail as without any service).
    static std::unique_ptr<LocalLeaderboard> startIfNeeded(const Plan& plan, std::ostream& notes);

    // kaldora-leaderboard in the folder of the running program.
    static std::filesystem::path besideThisProgram();

    // startIfNeeded for the game in this process: its leaderboard host, the
    // service beside it, its data folder, its request time-out; each note on
    // `errors` as a line "program: note".
    static std::unique_ptr<LocalLeaderboard> startForThisGame(bool offline, const std::string& program,
                                                              std::ostream& errors);

    // Stops the service.
    ~LocalLeaderboard() = default;

private:
    explicit LocalLeaderboard(std::unique_ptr<ServiceProcess> process) : process_(std::move(process)) {}

    std::unique_ptr<ServiceProcess> process_;
};

}  // namespace app

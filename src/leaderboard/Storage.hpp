#pragma once
// Where finished games are kept. Two backends share this interface: SQLite
// on one machine, PostgreSQL for several service instances.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "leaderboard/Settings.hpp"
#include "leaderboard/Validation.hpp"

namespace leaderboard {

// The four figures over all stored games.
struct Statistics {
    int64_t players = 0;
    int64_t survivors = 0;
    int64_t liveDaysSum = 0;
    int64_t chiefs = 0;  // games whose actions hold "c"

    double averageLiveDays() const {
        return players == 0 ? 0.0 : static_cast<double>(liveDaysSum) / static_cast<double>(players);
    }
};

// The newest stored game of one player.
struct PlayerEntry {
    std::string userGuid;
    std::string username;
    std::string actions;
};

struct StorageHealth {
    std::string backend;  // "sqlite" or "postgresql"
    bool ok = false;
    int64_t games = 0;
};

// The storage failed: the request gets 503 and nothing is acknowledged.
class StorageError : public std::runtime_error {
public:
    // `lasting`: the failure will not pass by itself (a constraint broken, a
    // statement the database refuses, damaged data), unlike a lost
    // connection, a full disk or a read-only server.
    explicit StorageError(const std::string& what, bool lasting = false)
        : std::runtime_error(what), lasting_(lasting) {}
    bool lasting() const { return lasting_; }

private:
    bool lasting_;
};

class Storage {
public:
    virtual ~Storage() = default;

    // Stores the game and its share of the statistics in one transaction and
    // returns the statistics including it; once this returns, the game
    // survives the process being killed.
    virtual Statistics store(const Submission& game) = 0;

    // What storeLater() calls once the game is stored: the statistics, or
    // the failure (then `error` is set and nothing was kept).
    using Stored = std::function<void(std::exception_ptr error, const Statistics& statistics)>;
    // Like store(), but `done` may run later, on another thread, so the
    // caller need not wait. The default stores at once.
    virtual void storeLater(const Submission& game, Stored done);

    // The newest game of each player, newest first, skipping `skip`.
    virtual std::vector<PlayerEntry> newestPlayers(int64_t skip, int count) = 0;

    // Never raises: a failing storage reports ok = false.
    virtual StorageHealth health() = 0;
};

// A line for the log about what opening the storage found or did.
using StorageNote = std::function<void(const std::string& line)>;

// Opens (creating or upgrading the schema) the storage that the settings'
// database names. Raises StorageError.
std::unique_ptr<Storage> openStorage(const Settings& settings, const StorageNote& note = {});

}  // namespace leaderboard

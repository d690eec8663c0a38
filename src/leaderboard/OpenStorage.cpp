/*
 * Chooses the storage backend by the prefix of the database setting and raises StorageError for an
 * unknown one.
 */
#include "leaderboard/postgres/PgStorage.hpp"
#include "leaderboard/sqlite/SqliteStorage.hpp"

namespace leaderboard {

std::unique_ptr<Storage> openStorage(const Settings& settings, const StorageNote& note) {
    const std::string& db = settings.database;
    // "sqlite:" is 7 characters long, so "sqlite:scores.db" passes on "scores.db".
    if (db.starts_with("sqlite:")) return std::make_unique<SqliteStorage>(db.substr(7), settings, note);
    if (db.starts_with("postgresql://") || db.starts_with("postgres://")) {
        return std::make_unique<PgStorage>(db, settings);
    }
    throw StorageError("unknown kind of database (expected sqlite:PATH or postgresql://...)");
}

}  // namespace leaderboard

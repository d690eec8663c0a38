#include "leaderboard/SqliteStorage.hpp"

#include <sys/statvfs.h>

#include <filesystem>

#include "leaderboard/SqliteSchema.hpp"

namespace leaderboard {

namespace {

constexpr uint64_t MIN_FREE_BYTES = 1 << 20;

// The writer creates the file; its folder (the data folder) may be new.
const std::string& withFolder(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (ec) throw StorageError("cannot create " + parent.string() + ": " + ec.message());
    return path;
}

}  // namespace

SqliteStorage::Reader::Reader(const std::string& path, int busyTimeoutMs)
    : db(path, busyTimeoutMs),
      newest(db.prepare("SELECT user_guid, username, actions FROM newest_games ORDER BY game_id DESC "
                        "LIMIT ?1 OFFSET ?2")),
      newestBelow(db.prepare("SELECT user_guid, username, actions FROM newest_games WHERE game_id < ?3 "
                             "ORDER BY game_id DESC LIMIT ?1 OFFSET ?2")),
      buckets(db.prepare("SELECT bucket, players FROM newest_buckets ORDER BY bucket DESC")),
      games(db.prepare("SELECT players FROM statistics WHERE id = 1")),
      players(db.prepare("SELECT newest_players FROM statistics WHERE id = 1")) {
    db.exec("PRAGMA query_only = 1");
}

// The first bucket page is cheap to skip into directly; deeper ones start
// from the bucket that holds their first row.
std::vector<PlayerEntry> SqliteStorage::Reader::page(int64_t skip, int count) {
    sqlite::Statement* query = &newest;
    int64_t below = 0;
    if (skip >= (int64_t{1} << sqlite::BUCKET_SHIFT)) {
        sqlite::ResetOnExit resetBuckets(buckets);
        while (buckets.step()) {
            const int64_t inBucket = buckets.columnInt(1);
            if (skip < inBucket) {
                below = (buckets.columnInt(0) + 1) << sqlite::BUCKET_SHIFT;
                query = &newestBelow;
                break;
            }
            skip -= inBucket;
        }
        if (!below) return {};
    }
    sqlite::ResetOnExit reset(*query);
    query->bind(1, int64_t{count}).bind(2, skip);
    if (below) query->bind(3, below);
    std::vector<PlayerEntry> entries;
    while (query->step()) entries.push_back({query->columnText(0), query->columnText(1), query->columnText(2)});
    return entries;
}

SqliteStorage::SqliteStorage(const std::string& path, const Settings& settings)
    : path_(path),
      writer_(withFolder(path), settings),
      readers_(static_cast<size_t>(settings.threads),
               [path, timeout = settings.busyTimeoutMs] { return std::make_unique<Reader>(path, timeout); }) {}

// Reads may work while writes fail. After a failed write, a write that
// changes nothing tells whether it was more than a passing fault; as it
// may fit in room the failed one left in the log, a nearly full disk
// counts as failing too.
bool SqliteStorage::writable() {
    struct statvfs disk {};
    const std::string folder = std::filesystem::path(path_).parent_path().string();
    const bool room = statvfs(folder.empty() ? "." : folder.c_str(), &disk) != 0 ||
                      static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize >= MIN_FREE_BYTES;
    return room && writer_.probe();
}

template <typename Use>
auto SqliteStorage::read(Use&& use) {
    // A failed SQLite read leaves the connection usable.
    return readers_.with(std::forward<Use>(use));
}

Statistics SqliteStorage::store(const Submission& game) { return writer_.store(game); }

void SqliteStorage::storeLater(const Submission& game, Stored done) { writer_.storeLater(game, std::move(done)); }

std::vector<PlayerEntry> SqliteStorage::newestPlayers(int64_t skip, int count) {
    return read([&](Reader& r) {
        if (skip >= (int64_t{1} << sqlite::BUCKET_SHIFT)) {
            // A deep page past the last player is empty: say so without
            // walking the table to find out.
            sqlite::ResetOnExit reset(r.players);
            if (!r.players.step() || skip >= r.players.columnInt(0)) return std::vector<PlayerEntry>{};
        }
        return r.page(skip, count);
    });
}

StorageHealth SqliteStorage::health() {
    try {
        const int64_t games = read([](Reader& r) {
            sqlite::ResetOnExit reset(r.games);
            if (!r.games.step()) throw StorageError("sqlite: the statistics row is missing");
            return r.games.columnInt(0);
        });
        return {"sqlite", !writer_.failing() || writable(), games};
    } catch (const std::exception&) {
        return {"sqlite", false, 0};
    }
}

}  // namespace leaderboard

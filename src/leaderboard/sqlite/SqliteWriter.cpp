#include "leaderboard/sqlite/SqliteWriter.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <future>

#include "leaderboard/sqlite/SqliteFileCheck.hpp"
#include "leaderboard/sqlite/SqliteSchema.hpp"

namespace leaderboard::sqlite {

namespace {

// Bounds one transaction, so a flood of games is acknowledged in steps.
constexpr size_t MAX_BATCH = 256;
// The log is copied into the database once it holds this many pages (as
// SQLite's own automatic checkpoint would).
constexpr int CHECKPOINT_PAGES = 1000;

Database& configured(Database& db, const Settings& settings) {
    {
        Statement wal = db.prepare("PRAGMA journal_mode = WAL");
        if (!wal.step() || wal.columnText(0) != "wal") throw StorageError("sqlite: the database cannot use WAL");
    }
    db.exec(settings.sqliteSync == SqliteSync::Full ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL");
    // The player index takes random keys: keep its pages in memory (64 MiB).
    db.exec("PRAGMA cache_size = -65536");
    migrate(db);
    return db;
}

bool isDiskFault(int code) {
    switch (code & 0xff) {
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_CANTOPEN:
        case SQLITE_READONLY:
        case SQLITE_NOMEM:
        case SQLITE_OK:  // not SQLite's: this side's own check
            return true;
        default:
            return false;
    }
}

}  // namespace

Writer::Writer(const std::string& path, const Settings& settings, const StorageNote& note)
    : db_(checkedFile(path, settings.busyTimeoutMs), settings.busyTimeoutMs, settings.sqliteSync == SqliteSync::Full),
      begin_(configured(db_, settings).prepare("BEGIN IMMEDIATE")),
      commit_(db_.prepare("COMMIT")),
      now_(db_.prepare("SELECT strftime('%Y-%m-%dT%H:%M:%fZ', 'now')")),
      firstFreeId_(db_.prepare("SELECT coalesce(max(id), 0) + 1 FROM games")),
      insertGames_(db_, "INSERT INTO games (id, user_guid, username, actions, live_days, live_players, stored_at)", 7),
      insertNewPlayers_(db_, "INSERT INTO newest_games (game_id, user_guid, username, actions)", 4),
      replaceNewest_(db_.prepare("UPDATE newest_games SET game_id = ?1, username = ?3, actions = ?4 "
                                 "WHERE game_id = ?2")),
      countInBucket_(db_.prepare("INSERT INTO newest_buckets (bucket, players, changed_at) VALUES (?1, ?2, ?3) "
                                 "ON CONFLICT (bucket) DO UPDATE SET players = players + excluded.players, "
                                 "changed_at = excluded.changed_at")),
      dropEmptyBucket_(db_.prepare("DELETE FROM newest_buckets WHERE bucket = ?1 AND players = 0")),
      readCounters_(db_.prepare("SELECT players, survivors, live_days_sum, chiefs, newest_players FROM statistics "
                                "WHERE id = 1")),
      writeCounters_(db_.prepare("UPDATE statistics SET players = ?1, survivors = ?2, live_days_sum = ?3, chiefs = ?4, "
                                 "newest_players = ?5 WHERE id = 1")),
      newest_(db_) {
    // Replaces SQLite's automatic checkpoint, which runs inside the commit
    // and so before the batch could be answered.
    sqlite3_wal_hook(db_.handle(), &Writer::noteLogPages, this);
    loadNewest(note);
    thread_ = std::thread([this] { run(); });
}

void Writer::loadNewest(const StorageNote& note) {
    const auto start = std::chrono::steady_clock::now();
    db_.exec("BEGIN");
    try {
        const Counters c = counters();
        newest_.load(static_cast<size_t>(c.newestPlayers));
        newestAt_ = c.statistics.players;
        db_.exec("COMMIT");
        if (!note) return;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        note("the newest games of " + std::to_string(c.newestPlayers) + " players read in " +
             std::to_string(ms.count()) + " ms");
    } catch (...) {
        db_.rollbackQuietly();
        throw;
    }
}

void Writer::noteFailure(int sqliteCode) {
    failureMayPass_ = isDiskFault(sqliteCode);
    failing_ = true;
}

int Writer::noteLogPages(void* writer, sqlite3*, const char*, int pages) {
    static_cast<Writer*>(writer)->logPages_ = pages;
    return SQLITE_OK;
}

// A failed checkpoint loses nothing: the log keeps the pages, and a
// failing disk shows in the next commit.
void Writer::checkpointIfDue() {
    if (logPages_ < CHECKPOINT_PAGES) return;
    logPages_ = 0;
    sqlite3_wal_checkpoint_v2(db_.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

Writer::~Writer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

Statistics Writer::store(const Submission& game) { return queued(game); }

void Writer::storeLater(const Submission& game, Storage::Stored done) { enqueue({game, std::move(done)}); }

bool Writer::probe() {
    try {
        queued(std::nullopt);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

Statistics Writer::queued(std::optional<Submission> game) {
    std::promise<Statistics> result;
    std::future<Statistics> stored = result.get_future();
    enqueue({std::move(game), [&result](std::exception_ptr error, const Statistics& statistics) {
                 if (error) result.set_exception(error);
                 else result.set_value(statistics);
             }});
    return stored.get();
}

void Writer::enqueue(Pending pending) {
    {
        std::unique_lock lock(mutex_);
        if (stopping_) {
            lock.unlock();
            pending.done(std::make_exception_ptr(StorageError("the storage is closing")), {});
            return;
        }
        queue_.push_back(std::move(pending));
    }
    wake_.notify_one();
}

void Writer::run() {
    for (;;) {
        std::vector<Pending> batch = nextBatch();
        if (batch.empty()) return;  // stopping, and nothing left
        commit(batch);
    }
}

std::vector<Writer::Pending> Writer::nextBatch() {
    std::vector<Pending> batch;
    // Never moved once filled: its games' texts are bound without copies
    // until their rows are inserted.
    batch.reserve(MAX_BATCH);
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    moveQueued(batch);
    return batch;
}

// Games that queued while the batch was being written join it: the commit
// has not begun, and they would otherwise wait for the whole next one.
bool Writer::takeLateGames(std::vector<Pending>& batch) {
    std::lock_guard lock(mutex_);
    const size_t before = batch.size();
    moveQueued(batch);
    return batch.size() > before;
}

void Writer::moveQueued(std::vector<Pending>& batch) {
    const auto count = static_cast<std::ptrdiff_t>(std::min(queue_.size(), MAX_BATCH - batch.size()));
    batch.insert(batch.end(), std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.begin() + count));
    queue_.erase(queue_.begin(), queue_.begin() + count);
}

// The counter row is read once and written once per transaction; in
// between each game's statistics are the running totals.
void Writer::commit(std::vector<Pending>& batch) {
    std::vector<Statistics> results;
    results.reserve(MAX_BATCH);
    try {
        step(begin_);
        bucketChanges_.clear();
        storedAt_ = now();
        Counters c = counters();
        nextId_ = firstFreeId();
        gameRows_.clear();
        playerRows_.clear();
        // Another program may have stored games since: then read again.
        if (c.statistics.players != newestAt_) newest_.load(static_cast<size_t>(c.newestPlayers));
        Statistics& running = c.statistics;
        for (size_t i = 0; i < batch.size() || takeLateGames(batch); ++i) {
            if (const std::optional<Submission>& game = batch[i].game) {
                c.newestPlayers += write(*game);
                running.players += 1;
                running.survivors += game->survived();
                running.liveDaysSum += game->liveDays;
                running.chiefs += game->hidFood();
            }
            results.push_back(running);
        }
        insertRows(insertGames_, gameRows_, &Writer::bindGame);
        insertRows(insertNewPlayers_, playerRows_, &Writer::bindNewPlayer);
        countBuckets(running.players);
        ResetOnExit reset(writeCounters_);
        writeCounters_.bind(1, running.players).bind(2, running.survivors);
        writeCounters_.bind(3, running.liveDaysSum).bind(4, running.chiefs).bind(5, c.newestPlayers);
        writeCounters_.step();
        step(commit_);
        newest_.keep();
        newestAt_ = running.players;
    } catch (...) {
        noteFailure(sqlite3_errcode(db_.handle()));  // before the rollback sets its own
        db_.rollbackQuietly();
        newest_.drop();
        // Nothing of the batch is kept, so nothing of it is acknowledged.
        for (const Pending& pending : batch) pending.done(std::current_exception(), {});
        return;
    }
    // A probe (no game) tells nothing of how games fare.
    if (std::any_of(batch.begin(), batch.end(), [](const Pending& p) { return p.game.has_value(); })) failing_ = false;
    acknowledge_.post([batch = std::move(batch), results = std::move(results)] {
        for (size_t i = 0; i < batch.size(); ++i) batch[i].done(nullptr, results[i]);
    });
    checkpointIfDue();
}

void Writer::step(Statement& statement) {
    ResetOnExit reset(statement);
    statement.step();
}

// The games of a batch share one time, the transaction's.
std::string Writer::now() {
    ResetOnExit reset(now_);
    if (!now_.step()) throw StorageError("sqlite: no time");
    return now_.columnText(0);
}

Writer::Counters Writer::counters() {
    ResetOnExit reset(readCounters_);
    if (!readCounters_.step()) throw StorageError("sqlite: the statistics row is missing");
    const Statistics statistics{readCounters_.columnInt(0), readCounters_.columnInt(1), readCounters_.columnInt(2),
                                readCounters_.columnInt(3)};
    return {statistics, readCounters_.columnInt(4)};
}

int64_t Writer::firstFreeId() {
    ResetOnExit reset(firstFreeId_);
    if (!firstFreeId_.step()) throw StorageError("sqlite: no game id");
    return firstFreeId_.columnInt(0);
}

bool Writer::write(const Submission& game) {
    const int64_t id = nextId_++;
    queueRow(insertGames_, gameRows_, {id, &game}, &Writer::bindGame);
    // A player twice in a batch: the first game's row must be there to be
    // found (a hit is checked against the row) and replaced.
    if (std::any_of(playerRows_.begin(), playerRows_.end(),
                    [&](const Row& row) { return row.game->userGuid == game.userGuid; })) {
        insertRows(insertNewPlayers_, playerRows_, &Writer::bindNewPlayer);
    }
    const NewestIds::Found old = newest_.find(game.userGuid);
    if (old.gameId == 0) {
        queueRow(insertNewPlayers_, playerRows_, {id, &game}, &Writer::bindNewPlayer);
    } else {  // ids only grow: this game is the newer one
        ResetOnExit reset(replaceNewest_);
        replaceNewest_.bind(1, id).bind(2, old.gameId).bindKept(3, game.username).bindKept(4, game.actions);
        replaceNewest_.step();
    }
    newest_.set(game.userGuid, id, old.keyed);
    moveInBuckets(old.gameId, id);
    return old.gameId == 0;
}

void Writer::queueRow(GroupedInsert& insert, std::vector<Row>& rows, Row row, BindRow bindRow) {
    rows.push_back(row);
    if (rows.size() == GroupedInsert::MAX_ROWS) insertRows(insert, rows, bindRow);
}

void Writer::insertRows(GroupedInsert& insert, std::vector<Row>& rows, BindRow bindRow) {
    if (rows.empty()) return;
    Statement& statement = insert.forRows(static_cast<int>(rows.size()));
    ResetOnExit reset(statement);
    for (size_t i = 0; i < rows.size(); ++i) (this->*bindRow)(statement, insert.firstParameter(static_cast<int>(i)), rows[i]);
    statement.step();
    rows.clear();
}

void Writer::bindGame(Statement& insert, int first, const Row& row) {
    const Submission& game = *row.game;
    insert.bind(first, row.id).bindKept(first + 1, game.userGuid).bindKept(first + 2, game.username);
    insert.bindKept(first + 3, game.actions).bind(first + 4, int64_t{game.liveDays});
    insert.bind(first + 5, int64_t{game.livePlayers}).bindKept(first + 6, storedAt_);
}

void Writer::bindNewPlayer(Statement& insert, int first, const Row& row) {
    const Submission& game = *row.game;
    insert.bind(first, row.id).bindKept(first + 1, game.userGuid).bindKept(first + 2, game.username);
    insert.bindKept(first + 3, game.actions);
}

// Only noted here: the new games of a batch mostly share one bucket, so
// its row is written once per batch (countBuckets) instead of per game.
void Writer::moveInBuckets(int64_t oldId, int64_t newId) {
    bucketChanges_[newId >> BUCKET_SHIFT] += 1;
    if (oldId != 0) bucketChanges_[oldId >> BUCKET_SHIFT] -= 1;
}

// Every bucket the batch touched is stamped, also one whose count came out
// the same (a player's older and newer game in it): its ids changed.
void Writer::countBuckets(int64_t stamp) {
    for (const auto& [bucket, change] : bucketChanges_) {
        {
            ResetOnExit reset(countInBucket_);
            countInBucket_.bind(1, bucket).bind(2, change).bind(3, stamp);
            countInBucket_.step();
        }
        if (change >= 0) continue;
        ResetOnExit reset(dropEmptyBucket_);
        dropEmptyBucket_.bind(1, bucket);
        dropEmptyBucket_.step();
    }
    bucketChanges_.clear();
}

}  // namespace leaderboard::sqlite

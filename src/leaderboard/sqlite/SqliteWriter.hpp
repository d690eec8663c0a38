#pragma once
// The one connection that writes to the SQLite database. Worker threads
// hand it their games; it stores whatever has queued up meanwhile in one
// BEGIN IMMEDIATE transaction, so one fsync acknowledges many games (group
// commit) and each game still gets the statistics as of itself. A thread
// need not wait: the writer calls back once the transaction is committed,
// so a few threads can keep a large batch queued. The calls back run on a
// thread of their own, while the writer goes on with the next batch.

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "leaderboard/SerialThread.hpp"
#include "leaderboard/sqlite/SqliteDb.hpp"
#include "leaderboard/sqlite/SqliteGroupedInsert.hpp"
#include "leaderboard/sqlite/SqliteNewestIds.hpp"
#include "leaderboard/Storage.hpp"

namespace leaderboard::sqlite {

class Writer {
public:
    // Opens the database in WAL mode, checks the file's length, brings its
    // schema up to date and reads every player's newest game, so that no
    // submit waits for that.
    Writer(const std::string& path, const Settings& settings, const StorageNote& note = {});
    // Stores what is still queued, then closes.
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Returns once the game is committed.
    Statistics store(const Submission& game);
    // Calls `done` on the writer's thread once the game is committed (or
    // its transaction failed).
    void storeLater(const Submission& game, Storage::Stored done);

    // Whether the last transaction that stored games failed (a full disk,
    // say): reads may still work while no game can be stored.
    bool failing() const { return failing_; }
    // Whether that failure came from the disk (full, an I/O error, a lock),
    // which may pass without a stored game; a constraint broken or a
    // damaged file does not.
    bool failureMayPass() const { return failureMayPass_; }
    // Commits a transaction that changes nothing; false when it fails.
    bool probe();

private:
    struct Pending {
        std::optional<Submission> game;  // none: a probe
        Storage::Stored done;
    };
    struct Counters {
        Statistics statistics;
        int64_t newestPlayers = 0;  // players with a stored game
    };

    void loadNewest(const StorageNote& note);
    void noteFailure(int sqliteCode);
    void run();
    std::vector<Pending> nextBatch();
    // Adds what queued meanwhile, up to the batch's bound: false if nothing.
    bool takeLateGames(std::vector<Pending>& batch);
    void moveQueued(std::vector<Pending>& batch);
    void commit(std::vector<Pending>& batch);
    static void step(Statement& statement);
    // SQLite's call after each commit, with the pages in the log.
    static int noteLogPages(void* writer, sqlite3* db, const char* name, int pages);
    void checkpointIfDue();
    std::string now();
    Counters counters();
    int64_t firstFreeId();
    // True when the game is its player's first. Its rows are queued; the
    // batch inserts them in groups.
    bool write(const Submission& game);

    struct Row {
        int64_t id;
        const Submission* game;  // in the batch, which outlives the rows
    };
    using BindRow = void (Writer::*)(Statement& insert, int first, const Row& row);
    void queueRow(GroupedInsert& insert, std::vector<Row>& rows, Row row, BindRow bindRow);
    void insertRows(GroupedInsert& insert, std::vector<Row>& rows, BindRow bindRow);
    void bindGame(Statement& insert, int first, const Row& row);
    void bindNewPlayer(Statement& insert, int first, const Row& row);
    // Moves the player's newest game from `oldId` (0: none) to `newId` in
    // the bucket counts.
    void moveInBuckets(int64_t oldId, int64_t newId);
    // Writes the bucket counts' changes of the batch, stamped with the
    // number of games stored once it is committed.
    void countBuckets(int64_t stamp);
    void enqueue(Pending pending);
    // Queues and waits.
    Statistics queued(std::optional<Submission> game);

    Database db_;
    Statement begin_;
    Statement commit_;
    Statement now_;
    Statement firstFreeId_;
    GroupedInsert insertGames_;
    GroupedInsert insertNewPlayers_;
    Statement replaceNewest_;
    Statement countInBucket_;
    Statement dropEmptyBucket_;
    Statement readCounters_;
    Statement writeCounters_;
    NewestIds newest_;
    int64_t newestAt_ = -1;  // games stored when newest_ was last in step with the table
    std::string storedAt_;  // the batch's time
    int64_t nextId_ = 0;    // the next game's id in this batch
    std::vector<Row> gameRows_;    // games not yet inserted
    std::vector<Row> playerRows_;  // first games of players not yet inserted
    int logPages_ = 0;
    std::map<int64_t, int64_t> bucketChanges_;  // bucket: players gained in this batch
    std::atomic<bool> failing_ = false;
    std::atomic<bool> failureMayPass_ = true;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Pending> queue_;
    bool stopping_ = false;
    SerialThread acknowledge_;  // outlives the writer's thread: takes its last batch
    std::thread thread_;  // started once everything else is ready
};

}  // namespace leaderboard::sqlite

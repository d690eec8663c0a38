#include "leaderboard/sqlite/SqliteWalBuffer.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "leaderboard/sqlite/SqliteDb.hpp"

namespace leaderboard::sqlite {
namespace {

// A writer whose log writes are held until each commit's sync, against
// readers on the default VFS: what they see, and what a reopened file holds.
class SqliteWalBufferTest : public ::testing::Test {
protected:
    SqliteWalBufferTest() {
        char pattern[] = "/tmp/kaldora-walbuffer-XXXXXX";
        folder = mkdtemp(pattern);
        path = folder + "/buffered.db";
        writer = std::make_unique<Database>(path, 1000, true);
        writer->exec("PRAGMA journal_mode = WAL");
        writer->exec("PRAGMA synchronous = FULL");
        writer->exec("CREATE TABLE rows (id INTEGER PRIMARY KEY, body TEXT NOT NULL)");
    }
    ~SqliteWalBufferTest() override {
        writer.reset();
        std::filesystem::remove_all(folder);
    }

    static std::string body(int64_t id, size_t size, char first = 'a') {
        std::string text(size, static_cast<char>(first + id % 26));
        text += std::to_string(id);
        return text;
    }
    // Rows changed after they were written: same length, other letters.
    static bool changed(int64_t id) { return id % 13 == 1; }

    // Every row's body, checked; and SQLite's own check of the file.
    static void expectIntact(Database& db, int64_t rows, size_t size, bool someChanged = false) {
        Statement all = db.prepare("SELECT id, body FROM rows ORDER BY id");
        int64_t seen = 0;
        while (all.step()) {
            ++seen;
            ASSERT_EQ(all.columnInt(0), seen);
            ASSERT_EQ(all.columnText(1), body(seen, size, someChanged && changed(seen) ? 'A' : 'a'));
        }
        EXPECT_EQ(seen, rows);
        Statement check = db.prepare("PRAGMA integrity_check");
        ASSERT_TRUE(check.step());
        EXPECT_EQ(check.columnText(0), "ok");
    }

    void insert(int64_t id, size_t size) {
        Statement add = writer->prepare("INSERT INTO rows (id, body) VALUES (?1, ?2)");
        add.bind(1, id).bind(2, body(id, size));
        add.step();
    }

    std::string folder;
    std::string path;
    std::unique_ptr<Database> writer;
};

TEST_F(SqliteWalBufferTest, EachCommitIsSeenWholeByAnotherConnection) {
    Database reader(path, 1000);
    for (int64_t id = 1; id <= 300; ++id) {
        writer->exec("BEGIN IMMEDIATE");
        insert(id, 1500);  // rows across page boundaries: several frames per commit
        writer->exec("COMMIT");
        ASSERT_EQ(reader.queryInt("SELECT count(*) FROM rows"), id);
    }
    expectIntact(reader, 300, 1500);
}

TEST_F(SqliteWalBufferTest, TheFileHoldsEveryCommitAfterReopening) {
    for (int64_t id = 1; id <= 200; ++id) insert(id, 900);
    writer.reset();  // the last connection: SQLite copies the log back and removes it
    Database reopened(path, 1000);
    expectIntact(reopened, 200, 900);
}

// A transaction larger than its cache writes pages to the log before the
// commit and reads them back; pages it changes again are rewritten in place,
// between the pages it adds.
TEST_F(SqliteWalBufferTest, ATransactionSpillingItsCacheReadsBackWhatItWrote) {
    writer->exec("PRAGMA cache_size = 100");
    Database reader(path, 1000);
    writer->exec("BEGIN IMMEDIATE");
    for (int64_t id = 1; id <= 2000; ++id) insert(id, 600);
    Statement change = writer->prepare("UPDATE rows SET body = ?2 WHERE id = ?1");
    for (int64_t id = 1; id <= 2000; ++id) {
        if (!changed(id)) continue;
        change.bind(1, id).bind(2, body(id, 600, 'A'));
        change.step();
        change.reset();
    }
    EXPECT_EQ(reader.queryInt("SELECT count(*) FROM rows"), 0);  // nothing committed yet
    writer->exec("COMMIT");
    expectIntact(*writer, 2000, 600, true);
    expectIntact(reader, 2000, 600, true);
}

TEST_F(SqliteWalBufferTest, ACheckpointCopiesTheLogIntoTheDatabase) {
    for (int64_t id = 1; id <= 100; ++id) insert(id, 2000);
    EXPECT_EQ(writer->queryInt("PRAGMA wal_checkpoint(TRUNCATE)"), 0);  // 0: not blocked
    EXPECT_EQ(std::filesystem::file_size(path + "-wal"), 0u);
    Database reader(path, 1000);
    expectIntact(reader, 100, 2000);
}

}  // namespace
}  // namespace leaderboard::sqlite

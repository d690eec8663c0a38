#pragma once
// A thin RAII layer over the SQLite C API: one connection, its prepared
// statements. Every failure raises StorageError with SQLite's message.

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace leaderboard::sqlite {

class Statement;

class Database {
public:
    // Opens (creating) the file, with the given busy time-out. With
    // `bufferLog`, each commit's log writes go out as one (SqliteWalBuffer):
    // only for a connection whose commits sync the log.
    Database(const std::string& path, int busyTimeoutMs, bool bufferLog = false);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs statements without parameters or results (pragmas, DDL, BEGIN).
    void exec(const std::string& sql);
    // Ends an open transaction, if any, keeping nothing; never raises, as it
    // runs while another error is on its way.
    void rollbackQuietly() noexcept;
    Statement prepare(std::string_view sql);
    // The value of a pragma or query that yields one integer.
    int64_t queryInt(std::string_view sql);

    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

class Statement {
public:
    Statement(Database& db, std::string_view sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;

    // Parameters count from 1, as in SQL's ?1.
    Statement& bind(int index, int64_t value);
    Statement& bind(int index, std::string_view text);
    // Without a copy: the text must stay until the statement is reset.
    Statement& bindKept(int index, std::string_view text);

    // Steps once: true while a row is there.
    bool step();
    // Ready for the next use: parameters cleared too.
    void reset();

    int64_t columnInt(int index) const;
    std::string columnText(int index) const;

private:
    [[noreturn]] void fail(const char* what) const;

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Resets the statement when the scope ends, also on an exception.
class ResetOnExit {
public:
    explicit ResetOnExit(Statement& s) : s_(s) {}
    ~ResetOnExit() { s_.reset(); }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    Statement& s_;
};

}  // namespace leaderboard::sqlite

#pragma once
// A thin RAII layer over libpq: one connection, results, prepared
// statements with text parameters. Failures raise StorageError with the
// server's primary message only (its detail may quote field values).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct pg_conn;
struct pg_result;

namespace leaderboard::postgres {

class Result {
public:
    explicit Result(pg_result* result) : result_(result) {}
    ~Result();
    Result(Result&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    Result& operator=(Result&&) = delete;

    int rows() const;
    bool isNull(int row, int column) const;
    std::string text(int row, int column) const;
    int64_t integer(int row, int column) const;

private:

    pg_result* result_;
};

class Connection {
public:
    // `url` is a postgresql:// URI; it is never put into an error message.
    explicit Connection(const std::string& url);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // One or more statements without parameters.
    Result exec(const std::string& sql);
    void prepare(const char* name, const char* sql);
    Result run(const char* name, std::span<const std::string> params);

    // False once the connection to the server is lost.
    bool usable() const;
    // For a connection that has been idle: whether the server has closed it
    // meanwhile (a restart), found before a statement is sent on it. Never
    // blocks.
    bool stillOpen();

private:
    static bool isLasting(std::string_view sqlState);

    Result checked(pg_result* result, const char* what);

    pg_conn* conn_ = nullptr;
};

}  // namespace leaderboard::postgres

#include "leaderboard/postgres/PgDb.hpp"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <vector>

#include "leaderboard/SecretMask.hpp"
#include "leaderboard/Storage.hpp"

namespace leaderboard::postgres {

namespace {

std::string firstLine(const char* message) {
    std::string text = message ? message : "";
    if (const size_t nl = text.find('\n'); nl != std::string::npos) text.resize(nl);
    return text;
}

void ignoreNotice(void*, const char*) {}

}  // namespace

Result::~Result() { PQclear(result_); }

int Result::rows() const { return PQntuples(result_); }

bool Result::isNull(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }

std::string Result::text(int row, int column) const {
    return std::string(PQgetvalue(result_, row, column), static_cast<size_t>(PQgetlength(result_, row, column)));
}

int64_t Result::integer(int row, int column) const {
    const char* value = PQgetvalue(result_, row, column);
    const int length = PQgetlength(result_, row, column);
    int64_t number = 0;
    const auto [end, ec] = std::from_chars(value, value + length, number);
    if (ec != std::errc{} || end != value + length) throw StorageError("postgresql: not a whole number in a result");
    return number;
}

Connection::Connection(const std::string& url) {
    // Later entries win, so the URL can still set its own time-out or name.
    const char* keys[] = {"connect_timeout", "application_name", "dbname", nullptr};
    const char* values[] = {"10", "kaldora-leaderboard", url.c_str(), nullptr};
    conn_ = PQconnectdbParams(keys, values, 1);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        // libpq may quote a piece of a URL it cannot parse.
        const std::string reason = conn_ ? hideSecretsOf(url, firstLine(PQerrorMessage(conn_))) : "out of memory";
        PQfinish(conn_);
        throw StorageError("postgresql: cannot connect: " + reason);
    }
    PQsetNoticeProcessor(conn_, ignoreNotice, nullptr);
}

Connection::~Connection() { PQfinish(conn_); }

// SQLSTATE classes of failures that the same statement meets again: data
// exceptions, integrity constraints, refused statements, errors raised by
// triggers, internal errors (damaged data). Connection, resource, read-only
// and operator classes may pass.
bool Connection::isLasting(std::string_view state) {
    static constexpr std::string_view CLASSES[] = {"22", "23", "42", "P0", "XX"};
    return std::any_of(std::begin(CLASSES), std::end(CLASSES), [&](std::string_view c) { return state.starts_with(c); });
}

Result Connection::checked(pg_result* result, const char* what) {
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return Result(result);
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const std::string reason = primary ? primary : firstLine(PQerrorMessage(conn_));
    const bool lasting = state && isLasting(state);  // before the result that holds it goes
    PQclear(result);
    throw StorageError(std::string("postgresql ") + what + ": " + reason, lasting);
}

Result Connection::exec(const std::string& sql) { return checked(PQexec(conn_, sql.c_str()), "query"); }

void Connection::prepare(const char* name, const char* sql) {
    checked(PQprepare(conn_, name, sql, 0, nullptr), "prepare");
}

Result Connection::run(const char* name, std::span<const std::string> params) {
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const std::string& p : params) values.push_back(p.c_str());
    return checked(PQexecPrepared(conn_, name, static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0),
                   name);
}

bool Connection::usable() const { return PQstatus(conn_) == CONNECTION_OK; }

// Between statements the server has nothing to say unless it is ending the
// connection (a restart or shutdown sends an error and closes), so anything
// waiting on the socket, or its end, means the connection is done for.
bool Connection::stillOpen() {
    if (!usable() || PQtransactionStatus(conn_) != PQTRANS_IDLE) return false;
    pollfd socket{PQsocket(conn_), POLLIN, 0};
    return poll(&socket, 1, 0) == 0;
}

}  // namespace leaderboard::postgres

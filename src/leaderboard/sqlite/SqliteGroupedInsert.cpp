/*
 * Builds the SQL for each group size once and keeps the prepared statement, so later groups of
 * that size only bind new values.
 */
#include "leaderboard/sqlite/SqliteGroupedInsert.hpp"

#include <stdexcept>

namespace leaderboard::sqlite {

GroupedInsert::GroupedInsert(Database& db, std::string head, int columns)
    : db_(db), head_(std::move(head)), columns_(columns) {}

Statement& GroupedInsert::forRows(int rows) {
    if (rows < 1 || rows > MAX_ROWS) throw std::out_of_range("a grouped insert takes 1 to 16 rows");
    std::unique_ptr<Statement>& statement = statements_[static_cast<size_t>(rows - 1)];
    if (!statement) {
        std::string row = "(";
        // Two rows of three columns give (?, ?, ?), (?, ?, ?), numbered left to right, so the
        // second row starts at parameter 4, as firstParameter(1) says.
        for (int column = 0; column < columns_; ++column) row += column ? ", ?" : "?";
        row += ")";
        std::string sql = head_ + " VALUES " + row;
        for (int more = 1; more < rows; ++more) sql += ", " + row;
        statement = std::make_unique<Statement>(db_.prepare(sql));
    }
    return *statement;
}

}  // namespace leaderboard::sqlite

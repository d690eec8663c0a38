#pragma once
// Rows of one table inserted several to a statement: SQLite's cost of
// running a statement (opening the table, finishing, resetting) is then paid
// once per group instead of once per row. The caller binds each row's
// values from `firstParameter(row)` on.

#include <array>
#include <memory>
#include <string>

#include "leaderboard/sqlite/SqliteDb.hpp"

namespace leaderboard::sqlite {

class GroupedInsert {
public:
    static constexpr int MAX_ROWS = 16;

    // `head` is "INSERT INTO t (a, b, c)"; `columns` the number of values.
    GroupedInsert(Database& db, std::string head, int columns);

    // The statement for `rows` rows (1 to MAX_ROWS), prepared on first use.
    Statement& forRows(int rows);
    int firstParameter(int row) const { return row * columns_ + 1; }

private:
    Database& db_;
    std::string head_;
    int columns_;
    std::array<std::unique_ptr<Statement>, MAX_ROWS> statements_;
};

}  // namespace leaderboard::sqlite

#pragma once
// Checks at start that cost no read of the whole file: that the database
// file is as long as its header says. A file cut short (a copy broken off,
// a restore from a full disk) opens, reads its first pages and may even
// answer fetches, while every game stored fails on pages that are gone.

#include <string>

#include "leaderboard/sqlite/SqliteDb.hpp"

namespace leaderboard::sqlite {

// On a connection of its own, closed before the writer's opens (the writer's
// own connection, after a TRUNCATE checkpoint, missed later schema changes
// made by other processes). The log is copied into the file first (unless
// another process holds it), so that the file alone holds every page.
// Returns `path`; raises StorageError, saying what is wrong, for a file
// shorter than its pages.
const std::string& checkedFile(const std::string& path, int busyTimeoutMs);

}  // namespace leaderboard::sqlite

#pragma once
// A SQLite VFS over the default one whose log (WAL) files gather what a
// commit writes and hand it to the file in one write when SQLite syncs the
// log. SQLite writes each log frame as two calls (its header, its page), so
// a commit of six pages is twelve system calls, and on this kind of machine
// each costs about as much as the whole gathered write.
//
// Only for a connection whose commits sync the log (synchronous=FULL):
// other connections find a commit's frames through the shared index, which
// SQLite updates after the sync, so nothing they can see is still held
// here. Reads, size queries, truncation and closing write what is held
// first; the other files pass straight through.

namespace leaderboard::sqlite {

// The VFS's name for sqlite3_open_v2, registered on the first call.
const char* walBufferVfs();

}  // namespace leaderboard::sqlite

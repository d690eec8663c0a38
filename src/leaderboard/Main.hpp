#pragma once
// The service's program: settings, word filter, storage, HTTP, and a clean
// stop on SIGTERM or SIGINT.

namespace leaderboard {

// Exit status: 0 after a clean stop or --help, 1 when the service cannot
// start, 2 for bad settings.
int runMain(int argc, char** argv);

}  // namespace leaderboard

#pragma once
// The terminal edition (kaldora-text): the survival game in a terminal, on
// the same rules as the windowed game. One line of input per choice; every
// story panel is printed whole. Like the windowed game it asks the leaderboard service for earlier
// players to fill the tribe and posts the result at the end, unless told to
// play offline.
//
// There is no main loop here: while a request to the service is out, the
// program drives the HTTP client and the timers itself (runUntil), so the
// request manager's time-out still bounds every wait.

namespace terminal {

// The whole program: options, name, play; the exit status.
int runMain(int argc, char** argv);

}  // namespace terminal

#pragma once
// The body of the web edition (`kaldora-web`): the same settings as the
// windowed game, read from the page's arguments, the game on the browser
// backend. Built only for WebAssembly.

#include <string>
#include <vector>

namespace app {

// Starts the game and hands the loop to the browser; returns only on a
// usage error (its exit status).
int runWebProgram(const std::vector<std::string>& args);

}  // namespace app

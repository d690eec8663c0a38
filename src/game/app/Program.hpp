#pragma once
// The body of the `kaldora` program: reads the settings, opens the window
// (or runs headless), starts the application root and runs the loop.

#include <string>
#include <vector>

namespace app {

constexpr int EXIT_USAGE = 2;

// Arguments without the program name; returns the exit status.
int runProgram(const std::vector<std::string>& args);

}  // namespace app

#pragma once
// The command line and environment of the windowed game.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "game/app/Settings.hpp"
#include "platform/backends/WindowOptions.hpp"

namespace app {

struct Options {
    platform::WindowOptions window;
    Settings settings;
    bool headless = false;
    std::string script;      // input script for the headless backend
    std::string screenshot;  // PNG written after the script, or at the first frame of the name screen
    std::string transcript;  // story panels appended here
    std::optional<std::string> server;
    bool help = false;
    bool check = false;  // only read the flags and settings, start nothing
    std::string usage;  // what --help prints
};

// A bad flag or flag value; the message says which.
class UsageError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// HOST:PORT with a host name, an IPv4 address or a bracketed IPv6 address
// and a port from 1 to 65535 (the text goes into URLs, so nothing else).
bool isHostAndPort(std::string_view text);

// Reads the flags and then the variables of what no flag gave (through
// `environment`). Raises UsageError. Environment values that are ignored add
// warnings to options.window.warnings. `footer` ends --help.
Options readOptions(std::vector<std::string> args, const platform::EnvironmentLookup& environment,
                    const std::string& footer = "");

// Puts the settings in force: the game's (in the current runtime, so once
// the program's loop is made), the seed of its random streams and the
// leaderboard host.
void applyOptions(const Options& options);

}  // namespace app

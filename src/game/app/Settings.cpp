/*
 * Holds the process-wide settings, built with their defaults on first use and handed out by
 * reference for applySettings to overwrite.
 */
#include "game/app/Settings.hpp"

namespace app {

Settings& Settings::current() {
    static Settings settings;
    return settings;
}

}  // namespace app

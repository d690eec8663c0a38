/*
 * Gives access to the Settings object held by the current runtime.
 */
#include "game/app/Settings.hpp"

#include "platform/core/Runtime.hpp"

namespace app {

Settings& Settings::current() { return platform::Runtime::current().service<Settings>(); }

}  // namespace app

#pragma once
// The smoke tests' names for the shared child-process helpers.

#include "ChildProcess.hpp"

namespace smoke {
using test_support::Child;
using test_support::Clock;
using test_support::environmentWith;
using test_support::in;
using test_support::run;
}  // namespace smoke

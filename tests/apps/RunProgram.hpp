#pragma once
// The app tests' names for the shared child-process helpers.

#include "ChildProcess.hpp"

namespace apps_testing {
using test_support::environmentWith;
using test_support::ProgramRun;
using test_support::runProgram;
using test_support::TempDir;
}  // namespace apps_testing

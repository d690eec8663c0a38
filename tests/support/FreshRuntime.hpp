#pragma once
// A runtime of the test's own, current while it lives: whatever the
// program keeps for its life (open local stores, the toolkit's roots and
// registries, the back stack, pictures, requests) starts empty with it and
// goes with it. restart() is the next run of the program. A test with a
// main loop needs none: the loop's runtime is just as fresh.

#include <memory>

#include "platform/core/Runtime.hpp"

namespace test_support {

class FreshRuntime {
public:
    FreshRuntime() : runtime_(std::make_unique<platform::Runtime>()) {}

    // The old runtime goes first, so the new one is not nested in it.
    void restart() {
        runtime_.reset();
        runtime_ = std::make_unique<platform::Runtime>();
    }
    platform::Runtime& runtime() { return *runtime_; }

private:
    std::unique_ptr<platform::Runtime> runtime_;
};

}  // namespace test_support

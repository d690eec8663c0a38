#pragma once
// The game's shared services, each made on first use through the singleton
// registry.

#include <memory>

#include "game/manager/SWordFilter.hpp"

namespace manager {

class Singletons {
public:
    Singletons() = delete;

    // The one sensitive-word filter of the process.
    static std::shared_ptr<SWordFilter> sWordFilter();
};

}  // namespace manager

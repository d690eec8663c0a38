#pragma once
// The game's shared services, each made on first use through the singleton
// registry.

#include <memory>

#include "game/manager/SWordFilter.hpp"
#include "ketrane/manager/RequestManager.hpp"

namespace manager {

class Singletons {
public:
    Singletons() = delete;

    // The one request manager of the process.
    static std::shared_ptr<ketrane::manager::RequestManager> requestManager();
    // The one sensitive-word filter of the process.
    static std::shared_ptr<SWordFilter> sWordFilter();
};

}  // namespace manager

#pragma once
// The process-wide services reached through static calls: the singleton
// registry and the shared store "default".

#include "ketrane/manager/SharedObjectProxy.hpp"
#include "ketrane/utils/Singleton.hpp"

namespace ketrane::manager {

class SingletonManager {
public:
    SingletonManager() = delete;

    // The same registry as the free getSingleton.
    static platform::Value getSingleton(const platform::ClassRecord& type, const platform::Value& params = nullptr) {
        return utils::getSingleton(type, params);
    }
    // The wrapper of the store "default", made on first use.
    static SharedObjectProxy& sharedObject();
};

}  // namespace ketrane::manager

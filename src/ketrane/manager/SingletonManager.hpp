#pragma once
// The process-wide services reached through static calls: the singleton
// registry, the shared store "default" and the shared download manager.

#include <memory>

#include "ketrane/manager/SharedObjectProxy.hpp"
#include "ketrane/utils/Singleton.hpp"

namespace ketrane::manager {

class DownloadManager;

class SingletonManager {
public:
    SingletonManager() = delete;

    // The same registry as the free getSingleton.
    static platform::Value getSingleton(const platform::ClassRecord& type, const platform::Value& params = nullptr) {
        return utils::getSingleton(type, params);
    }
    // The wrapper of the store "default", made on first use.
    static SharedObjectProxy& sharedObject();
    // The registry's download manager, made on first use.
    static std::shared_ptr<DownloadManager> downloadManager();
};

}  // namespace ketrane::manager

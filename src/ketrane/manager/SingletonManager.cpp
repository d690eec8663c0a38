/*
 * Hands out two shared services: the store wrapper lives in a function-local static, the download
 * manager in the singleton registry.
 */
#include "ketrane/manager/SingletonManager.hpp"

#include "ketrane/manager/DownloadManager.hpp"

namespace ketrane::manager {

SharedObjectProxy& SingletonManager::sharedObject() {
    static SharedObjectProxy so("default");
    return so;
}

std::shared_ptr<DownloadManager> SingletonManager::downloadManager() { return utils::getSingleton<DownloadManager>(); }

}  // namespace ketrane::manager

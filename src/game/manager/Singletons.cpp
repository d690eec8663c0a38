/*
 * Asks the singleton registry for the request manager and the word filter by their class records,
 * and gives each back as its own type.
 */
#include "game/manager/Singletons.hpp"

#include "ketrane/manager/SingletonManager.hpp"

namespace manager {

std::shared_ptr<ketrane::manager::RequestManager> Singletons::requestManager() {
    using ketrane::manager::RequestManager;
    return ketrane::manager::SingletonManager::getSingleton(RequestManager::staticClass()).as<RequestManager>();
}

std::shared_ptr<SWordFilter> Singletons::sWordFilter() {
    return ketrane::manager::SingletonManager::getSingleton(SWordFilter::staticClass()).as<SWordFilter>();
}

}  // namespace manager

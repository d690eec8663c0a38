#include "game/manager/Singletons.hpp"

#include "ketrane/manager/SingletonManager.hpp"

namespace manager {

std::shared_ptr<SWordFilter> Singletons::sWordFilter() {
    return ketrane::manager::SingletonManager::getSingleton(SWordFilter::staticClass()).as<SWordFilter>();
}

}  // namespace manager

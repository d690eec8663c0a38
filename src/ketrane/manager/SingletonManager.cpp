#include "ketrane/manager/SingletonManager.hpp"

namespace ketrane::manager {

SharedObjectProxy& SingletonManager::sharedObject() {
    static SharedObjectProxy so("default");
    return so;
}

}  // namespace ketrane::manager

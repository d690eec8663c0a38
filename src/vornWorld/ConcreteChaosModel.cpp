/*
 * Builds the record that offers existTime, init and destroy by name. The two methods are virtual,
 * so a call through these member pointers still reaches a subclass's override.
 */
#include "vornWorld/ConcreteChaosModel.hpp"

namespace vornWorld {

const platform::ClassRecord& ConcreteChaosModel::staticClass() {
    static const auto& r = platform::ClassBuilder<ConcreteChaosModel>("vornWorld::ConcreteChaosModel")
                               .base<ChaosModel>()
                               .field("existTime", &ConcreteChaosModel::existTime)
                               .method("init", &ConcreteChaosModel::init)
                               .method("destroy", &ConcreteChaosModel::destroy)
                               .defaultConstructor()
                               .build();
    return r;
}

}  // namespace vornWorld

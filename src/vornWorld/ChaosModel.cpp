/*
 * Builds the root model's class record once, open and without fields or methods.
 */
#include "vornWorld/ChaosModel.hpp"

namespace vornWorld {

const platform::ClassRecord& ChaosModel::staticClass() {
    static const auto& r =
        platform::ClassBuilder<ChaosModel>("vornWorld::ChaosModel").open().defaultConstructor().build();
    return r;
}

}  // namespace vornWorld

#pragma once
// A thing of the world that exists for some time: a space, an emotion.

#include "vornWorld/ChaosModel.hpp"

namespace vornWorld {

class ConcreteChaosModel : public ChaosModel {
    PLATFORM_REFLECTED(ConcreteChaosModel)
public:
    ConcreteChaosModel() = default;

    // Both start its existence anew.
    virtual void init() { existTime = 0; }
    virtual void destroy() { existTime = 0; }

    double existTime = 0;
};

}  // namespace vornWorld

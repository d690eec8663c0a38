#pragma once
// The root of the world model: an open object, so a game may attach any
// named entry to a thing at run time.

#include "platform/core/Reflection.hpp"

namespace vornWorld {

class ChaosModel : public platform::Reflected {
    PLATFORM_REFLECTED(ChaosModel)
public:
    ChaosModel() = default;
};

}  // namespace vornWorld

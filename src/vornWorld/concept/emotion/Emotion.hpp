#pragma once
// A feeling of a creature, by name and strength.

#include <string>

#include "vornWorld/ConcreteChaosModel.hpp"

namespace vornWorld::concepts::emotion {

class Emotion : public ConcreteChaosModel {
    PLATFORM_REFLECTED(Emotion)
public:
    Emotion() = default;

    std::string _name = "none";
    double _value = 0;
};

}  // namespace vornWorld::concepts::emotion

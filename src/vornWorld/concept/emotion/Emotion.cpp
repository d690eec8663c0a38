/*
 * Builds, once, the record that makes an emotion's name and strength readable and writable by
 * name, in addition to what ConcreteChaosModel registers.
 */
#include "vornWorld/concept/emotion/Emotion.hpp"

namespace vornWorld::concepts::emotion {

const platform::ClassRecord& Emotion::staticClass() {
    static const auto& r = platform::ClassBuilder<Emotion>("vornWorld.concept.emotion::Emotion")
                               .base<ConcreteChaosModel>()
                               .field("_name", &Emotion::_name)
                               .field("_value", &Emotion::_value)
                               .defaultConstructor()
                               .build();
    return r;
}

}  // namespace vornWorld::concepts::emotion

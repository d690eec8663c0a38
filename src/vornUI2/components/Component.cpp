/*
 * Builds the component's reflection record once, on the first call of staticClass, adding bgColor
 * through describe; the constructor's one argument defaults to null.
 */
#include "vornUI2/components/Component.hpp"

namespace vornUI2::components {

using platform::Args;
using platform::make;
using platform::Value;

const platform::ClassRecord& Component::staticClass() {
    static const platform::ClassRecord& r =
        describe(platform::ClassBuilder<Component>("vornUI2.components::Component")
                     .base<vornui::components::Component>())
            .constructor([](const Args& a) { return make<Component>(a.get<Value>(0, nullptr)); })
            .build();
    return r;
}

}  // namespace vornUI2::components

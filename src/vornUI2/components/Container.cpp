/*
 * Describes the container to the reflection system on first use, naming the first generation's
 * container as its base and passing one optional argument to the constructor.
 */
#include "vornUI2/components/Container.hpp"

namespace vornUI2::components {

using platform::Args;
using platform::make;
using platform::Value;

const platform::ClassRecord& Container::staticClass() {
    static const platform::ClassRecord& r =
        describe(platform::ClassBuilder<Container>("vornUI2.components::Container")
                     .base<vornui::components::Container>())
            .constructor([](const Args& a) { return make<Container>(a.get<Value>(0, nullptr)); })
            .build();
    return r;
}

}  // namespace vornUI2::components

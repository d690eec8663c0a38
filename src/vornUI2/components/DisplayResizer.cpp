/*
 * Describes the resizer to the reflection system on first use. Its constructor takes a display
 * object and then a second value, both null by default, in the order the inherited C++ constructor
 * expects them.
 */
#include "vornUI2/components/DisplayResizer.hpp"

namespace vornUI2::components {

using platform::Args;
using platform::DisplayObject;
using platform::make;
using platform::Value;

const platform::ClassRecord& DisplayResizer::staticClass() {
    static const platform::ClassRecord& r =
        describe(platform::ClassBuilder<DisplayResizer>("vornUI2.components::DisplayResizer")
                     .base<vornui::components::DisplayResizer>())
            .constructor([](const Args& a) {
                return make<DisplayResizer>(a.get<std::shared_ptr<DisplayObject>>(0, nullptr),
                                            a.get<Value>(1, nullptr));
            })
            .build();
    return r;
}

}  // namespace vornUI2::components

/*
 * Defines a container that takes its parent's whole area and lets its children receive the
 * pointer.
 */
#include "vornui/components/Page.hpp"

namespace vornui::components {

using platform::Args;
using platform::make;
using platform::Value;

const platform::ClassRecord& Page::staticClass() {
    static const platform::ClassRecord& r =
        platform::ClassBuilder<Page>("vornui.components::Page")
            .base<Container>()
            .constructor([](const Args& a) { return make<Page>(a.get<Value>(0, nullptr)); })
            .build();
    return r;
}

Page::Page(platform::ConstructKey key, Value dataSource) : Container(key, std::move(dataSource)) {}

void Page::preinitialize() {
    Container::preinitialize();
    // The sizes are fractions, so 1 means the parent's full width or height. They follow the base
    // setup, which could otherwise override them.
    presetPercentSize(1, 1);
    setMouseChildren(true);
}

}  // namespace vornui::components

#pragma once
// A container that fills its parent: every screen is a page.

#include "vornui/components/Container.hpp"

namespace vornui::components {

class Page : public Container {
    PLATFORM_REFLECTED(Page)
public:
    explicit Page(platform::ConstructKey key, platform::Value dataSource = nullptr);
    void preinitialize() override;
};

}  // namespace vornui::components

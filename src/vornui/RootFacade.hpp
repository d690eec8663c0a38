/*
 * Lets a root class offer its state as static members. Each call asks Root::root() afresh and
 * passes the question on, so nothing is stored here and the answers follow every init(), reset()
 * and theme change. Numbers come back as copies; to change one, write to the ToolkitRoot itself.
 */
#pragma once
// The static members a toolkit generation's root class forwards to its
// state (a ToolkitRoot): Root is the root class, which provides root().

#include <memory>

#include "vornui/ToolkitRoot.hpp"

namespace vornui {

// Root appears just inside the function bodies, so a root class can derive from RootFacade of
// itself while it is still incomplete.
template <class Root>
class RootFacade {
public:
    static std::shared_ptr<platform::Stage> stage() { return Root::root().stage(); }
    static double stageWidth() { return Root::root().stageWidth; }
    static double stageHeight() { return Root::root().stageHeight; }
    static double designWidth() { return Root::root().designWidth; }
    static double designHeight() { return Root::root().designHeight; }
    static double designDPI() { return Root::root().designDPI; }
    static double currentDPI() { return Root::root().currentDPI; }
    // Do not keep this reference across a reset(), which destroys the manager and makes a new one.
    static managers::RenderManager& render() { return Root::root().render(); }
    // A copy of this pointer taken before a reset() still leads to the old dispatcher, which the
    // root no longer uses.
    static const std::shared_ptr<platform::EventDispatcher>& dispatcher() { return Root::root().dispatcher(); }

    // The theme's values, or 1 without a theme.
    static double scale() { return Root::root().scale(); }
    static double widthScale() { return Root::root().widthScale(); }
    static double heightScale() { return Root::root().heightScale(); }
    static double minScale() { return Root::root().minScale(); }
    static double maxScale() { return Root::root().maxScale(); }
    static double stageMinLength() { return Root::root().stageMinLength(); }
    static double stageMaxLength() { return Root::root().stageMaxLength(); }

    // The screen measures divide by currentDPI, so they need init() to have run or the DPI to have
    // been set.
    static double screenInchesX(const platform::Stage& stage) { return Root::root().screenInchesX(stage); }
    static double screenInchesY(const platform::Stage& stage) { return Root::root().screenInchesY(stage); }
    static bool isTablet(const platform::Stage& stage) { return Root::root().isTablet(stage); }
    static bool isPhone(const platform::Stage& stage) { return Root::root().isPhone(stage); }
};

}  // namespace vornui

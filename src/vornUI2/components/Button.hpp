#pragma once
// The second generation's button: the first generation's, on the second
// generation's container behaviour, with its generation's look: a white
// rounded default skin from the second theme at the second root's scale,
// a plain second-generation label (white, not centred, not sized to its
// text), a darkening of its own that halves the colours, unprefixed
// selection events, and no redraw on a width change. A text given as the
// configuration object sets nothing.

#include <memory>

#include "vornUI2/components/Generation.hpp"
#include "vornui/components/Button.hpp"

namespace vornUI2::components {

class Button : public ContainerGeneration<vornui::components::Button> {
    PLATFORM_REFLECTED(Button)
public:
    using ContainerGeneration::ContainerGeneration;

    // The class-wide style function (the second theme installs one).
    static void setDefaultStyleFactory(StyleFactory factory);
    static StyleFactory defaultStyleFactory();
    StyleFactory styleFactory() const override;

protected:
    double rootScale() const override;
    std::shared_ptr<platform::ColorTransform> defaultDarkColorTrans() const override;
    Node makeDefaultNormalSkin() const override;
    std::shared_ptr<vornui::components::Label> makeDefaultLabel() const override;
    const char* selectType() const override;
    const char* changeType() const override;
    std::shared_ptr<platform::Event> makeSelectEvent() const override;
    bool textIsConfiguration() const override { return false; }
    bool widthChangeRedraws() const override { return false; }
};

}  // namespace vornUI2::components

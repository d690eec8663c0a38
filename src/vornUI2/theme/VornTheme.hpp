#pragma once
// The second generation's theme: the first generation's scale calculation,
// formats, metrics and fonts, read from and announced on the second root
// (with its own event class). It registers no skins and installs only the
// second-generation button's style function, which changes nothing.

#include <memory>
#include <string>

#include "platform/core/Callback.hpp"
#include "platform/display/Shape.hpp"
#include "platform/text/TextFormat.hpp"
#include "vornui/VornTheme.hpp"

namespace vornUI2::theme {

class VornTheme : public vornui::VornTheme {
public:
    // This theme's own design size; the width divides the stage width.
    static double designWidth;   // 1024
    static double designHeight;  // 768

    // An 80 × 80 white rounded rectangle (corners 10 × 10) with a black
    // outline, nine-sliced at 10, 10, 60, 60, not scaled.
    static std::shared_ptr<platform::Shape> defaultSkinFactory();
    // No font name, size 32, black.
    static std::shared_ptr<platform::TextFormat> defaultTextFormatFactory();

    explicit VornTheme(std::string scaleMethod = "dpi");

    // Leaves the button as it is.
    void buttonStyleFactory(const std::shared_ptr<vornui::components::Component>& button) const override;
    // The first generation's metrics, under this generation's name.
    void calcDimensions() { initDimensions(); }

protected:
    vornui::ToolkitRoot& root() const override;
    double themeDesignWidth() const override { return designWidth; }
    std::shared_ptr<platform::Event> scaleChangeEvent(double newScale) const override;
    void registerSkins() override {}
    void initStyle() override;

private:
    // Stands for the theme in the style function it installs.
    std::shared_ptr<platform::LifetimeToken> alive_ = platform::makeLifetimeToken();
};

}  // namespace vornUI2::theme

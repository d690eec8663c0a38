#pragma once
// The toolkit's static root: the stage and its size, the global scale (the
// theme's), the one deferred-call queue of the program, the dispatcher of
// "scaleChange", skins and text formats by name, and the device's Back key,
// which runs the newest entry of BackManager. Its state belongs to the
// current runtime: a new runtime (a new loop) is a root before init.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/pixels/ColorTransform.hpp"
#include "platform/display/Shape.hpp"
#include "platform/text/TextFormat.hpp"
#include "vornui/RootFacade.hpp"
#include "vornui/ToolkitRoot.hpp"

namespace vornui {

class VornUI : public RootFacade<VornUI> {
public:
    // The device's Back key in the runtime's key numbering.
    static constexpr uint32_t BACK_KEY = 16777238;

    // The root's state; settable values (designDPI, currentDPI, screen
    // pixel sizes, tabletScreenMinimumInches) are written there.
    static ToolkitRoot& root();

    static void init(const std::shared_ptr<platform::Stage>& stage, const std::shared_ptr<VornTheme>& theme = nullptr);

    // The stage size rounded to the nearest multiple of 500.
    static double stageRoximativeWidth();
    static double stageRoximativeHeight();

    static const std::shared_ptr<VornTheme>& theme() { return root().theme(); }
    static void setTheme(const std::shared_ptr<VornTheme>& theme) { root().setTheme(theme); }

    // The theme's skin or format of that name, or the defaults without one.
    static std::shared_ptr<platform::Shape> getSkin(const std::string& name);
    static std::shared_ptr<platform::TextFormat> getTextFormat(const std::string& name = "");
    // A 40 × 40 white rounded rectangle with a black outline, nine-sliced.
    static std::shared_ptr<platform::Shape> defaultSkinFactory();
    // No font name, size 32, black.
    static std::shared_ptr<platform::TextFormat> defaultTextFormatFactory();

    // Red, green and blue × 0.7: a pressed or selected button's normal skin.
    static const platform::ColorTransform& darkColorTrans();
    // Templates for users of the toolkit: "微软雅黑", 32, centred.
    static std::shared_ptr<platform::TextFormat> grayTextFormat();
    static std::shared_ptr<platform::TextFormat> whiteTextFormat();
    static std::shared_ptr<platform::TextFormat> blackTextFormat();
};

}  // namespace vornui

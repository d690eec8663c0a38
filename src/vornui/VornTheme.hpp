#pragma once
// The theme: the global scale derived from the stage by a scale method
// (announced as "scaleChange" on the root's dispatcher), the named skins,
// the named text formats, the style functions of labels, buttons and
// lists, and metrics and fonts for themes derived from this one.
//
// A generation whose theme differs derives from this class and overrides
// the hooks: which root it reads, which event it announces, which skins and
// style functions it installs.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/core/Callback.hpp"
#include "platform/core/Event.hpp"
#include "platform/pixels/ColorTransform.hpp"
#include "platform/display/Shape.hpp"
#include "platform/text/TextFormat.hpp"

namespace vornui {

namespace components {
class Component;
}
class ToolkitRoot;

class VornTheme {
public:
    static constexpr uint32_t LIGHT_BLUE = 0x4FC1E9;
    static constexpr uint32_t DARK_BLUE = 0x3BAFDA;
    static constexpr uint32_t BLUE = 0x48B7E0;
    static constexpr uint32_t LIGHT_READ = 0xED5565;
    static constexpr uint32_t LIGHT_GREEN = 0xA0D468;
    static constexpr uint32_t LIGHT_GRAY = 0xE3E4E8;
    static constexpr uint32_t GRAY = 0xB4B4B4;
    static constexpr uint32_t DARK_GRAY = 0x989898;
    static constexpr uint32_t LIGHT_BLACK = 0x434A54;
    static constexpr uint32_t BLACK = 0x000000;
    static constexpr uint32_t WHITE = 0xFFFFFF;
    static constexpr const char* WHITE_TEXT_FORMAT = "whiteTextFormat";
    static constexpr const char* BLACK_TEXT_FORMAT = "blackTextFormat";
    static constexpr const char* GRAY_TEXT_FORMAT = "grayTextFormat";
    // The font of the text format templates.
    static constexpr const char* TEMPLATE_FONT = "微软雅黑";

    static double designWidth;   // 1024
    static double designHeight;  // 768
    // Red, green and blue × 0.7.
    static const platform::ColorTransform& darkColorTrans();
    // A new copy of a text format template: the template font, size 32,
    // centred, in the colour.
    static std::shared_ptr<platform::TextFormat> templateFormat(uint32_t color);

    using SkinFactory = std::function<std::shared_ptr<platform::Shape>()>;
    using StyleFactory = std::function<void(const std::shared_ptr<components::Component>&)>;

    explicit VornTheme(std::string scaleMethod = "dpi");
    virtual ~VornTheme();
    VornTheme(const VornTheme&) = delete;
    VornTheme& operator=(const VornTheme&) = delete;

    // Once: skins, scale, style functions, metrics, fonts; then follows the
    // stage's resizes if the root has a stage.
    void init();
    // Stops following the stage (the root forgets the theme).
    void detach();
    virtual void calcScale();

    // A new shape of the named skin every call; an unregistered name gives
    // the root's default skin.
    std::shared_ptr<platform::Shape> getSkin(const std::string& skinName = "default") const;
    // A new copy of the named format, sized for the stage.
    std::shared_ptr<platform::TextFormat> getTextFormat(const std::string& name = "") const;
    // Nothing is registered, so none.
    platform::Value getConfigs(const std::string& configName = "default") const;
    void registerSkin(const std::string& name, SkinFactory factory);

    // Style functions, installed by initStyle.
    virtual void labelStyleFactory(const std::shared_ptr<components::Component>& label) const;
    virtual void buttonStyleFactory(const std::shared_ptr<components::Component>& button) const;
    virtual void listStyleFactory(const std::shared_ptr<components::Component>& list) const;

    // Skin drawings; "scaled" ones take the current global scale.
    std::shared_ptr<platform::Shape> whiteFlatSkinFactory() const;
    std::shared_ptr<platform::Shape> whiteRoundSkinFactory() const;
    std::shared_ptr<platform::Shape> listItemSkinFactory() const;
    std::shared_ptr<platform::Shape> blueSkinFactory() const;
    std::shared_ptr<platform::Shape> blueFlatSkinFactory() const;
    std::shared_ptr<platform::Shape> darkGrayFlatSkinFactory() const;
    std::shared_ptr<platform::Shape> lightBlackFlatSkinFactory() const;
    std::shared_ptr<platform::Shape> darkBlueRoundSkinFactory() const;
    std::shared_ptr<platform::Shape> darkBlueRoundFlatSkinFactory() const;
    std::shared_ptr<platform::Shape> darkBlueSkinFactory() const;

    double scale() const { return scale_; }
    // Replaces the global scale without any announcement.
    void setScale(double v) { scale_ = v; }
    bool initilaized() const { return initilaized_; }
    const std::string& scaleMethod() const { return scaleMethod_; }
    double textScale() const { return textScale_; }
    double dpiScale() const { return dpiScale_; }
    double widthScale() const { return widthScale_; }
    double heightScale() const { return heightScale_; }
    double minScale() const { return minScale_; }
    double maxScale() const { return maxScale_; }

    // Fonts and metrics, made by init from the scale at that time.
    std::shared_ptr<platform::TextFormat> primaryTextFormat, disabledTextFormat, lightTextFormat;
    double fontSize = 0;
    double gridSize = 0, smallGutterSize = 0, gutterSize = 0, smallControlSize = 0, controlSize = 0,
           popUpFillSize = 0, wideControlSize = 0, borderSize = 0, simpleScrollBarThumbSize = 0,
           calloutBackgroundMinSize = 0, calloutBorderPaddingSize = 0, controlWidth = 0, controlHeight = 0;

protected:
    // The root whose stage, sizes and dispatcher the theme uses.
    virtual ToolkitRoot& root() const;
    virtual double themeDesignWidth() const { return designWidth; }
    // The announcement of a new global scale.
    virtual std::shared_ptr<platform::Event> scaleChangeEvent(double newScale) const;
    // Fills the skin registry.
    virtual void registerSkins();
    virtual void initStyle();
    virtual void initDimensions();
    virtual void initFonts();
    // A nine-slice skin shape; scaled ones take the global scale.
    std::shared_ptr<platform::Shape> skinShape(double gridX, double gridY, double gridW, double gridH,
                                               bool scaled) const;
    // The same, showing the drawing kept under `name`, made by `draw` the
    // first time: every skin of a kind shares one drawing (a list holds
    // thousands of them).
    using DrawSkin = void (*)(platform::Graphics&);
    std::shared_ptr<platform::Shape> skinShape(double gridX, double gridY, double gridW, double gridH, bool scaled,
                                               const char* name, DrawSkin draw) const;

private:
    platform::Callback resizeCallback() const;

    bool initilaized_ = false;
    std::string scaleMethod_;
    double dpiScale_ = 1, widthScale_ = 1, heightScale_ = 1, minScale_ = 1, maxScale_ = 1;
    double scale_ = 1;
    double textScale_ = 1;
    std::map<std::string, SkinFactory> skinDic_;
    mutable std::map<std::string, std::shared_ptr<const platform::Graphics>, std::less<>> drawings_;
    std::weak_ptr<platform::DisplayObject> listenedStage_;
    std::shared_ptr<platform::LifetimeToken> token_ = platform::makeLifetimeToken();
};

}  // namespace vornui

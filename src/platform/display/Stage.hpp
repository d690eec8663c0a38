#pragma once
// The stage: the root of the display tree shown in the window.
//
// Sizes: the window has a size in physical pixels; the content scale
// factor is physical pixels per stage pixel. With the scale mode "noScale"
// the stage is as large as the window (stageWidth = window width ÷ content
// scale factor) and announces every change with a "resize" event; with the
// other modes it keeps the content's design size (the size it was made
// with) and the whole content is scaled into the window: "showAll" keeps
// proportions inside the window, "noBorder" covers it, "exactFit" stretches.
// The alignment ("", "T", "B", "L", "R", "TL", "TR", "BL", "BR") places the
// design area in the window; "" centres it.
//
// Render passes: invalidate() asks for a "render" event before the next
// composite; the main loop sends it to every display object listening.

#include <cairo.h>

#include <string>

#include "platform/display/DisplayObject.hpp"
#include "platform/display/DisplayObjectContainer.hpp"

namespace platform {

class Stage : public DisplayObjectContainer {
    PLATFORM_REFLECTED(Stage)
public:
    bool isStage() const override { return true; }
    static constexpr const char* NO_SCALE = "noScale";
    static constexpr const char* SHOW_ALL = "showAll";
    static constexpr const char* EXACT_FIT = "exactFit";
    static constexpr const char* NO_BORDER = "noBorder";

    // The design size, which is also the first window size.
    explicit Stage(ConstructKey, int width = 800, int height = 600);
    void afterConstruct() override;

    int stageWidth() const { return stageWidth_; }
    int stageHeight() const { return stageHeight_; }

    const std::string& scaleMode() const { return scaleMode_; }
    void setScaleMode(const std::string& mode);
    const std::string& align() const { return align_; }
    void setAlign(const std::string& align);

    double contentsScaleFactor() const { return contentsScaleFactor_; }
    double dpi() const { return dpi_; }
    int fullScreenWidth() const { return fullScreenWidth_; }
    int fullScreenHeight() const { return fullScreenHeight_; }
    // Frames per second, kept in 0.01..1000.
    double frameRate() const { return frameRate_; }
    void setFrameRate(double fps);
    // The background, 0xRRGGBB.
    uint32_t color() const { return color_; }
    void setColor(uint32_t rgb);

    // Asks for a "render" event before the next composite.
    void invalidate() { renderRequested_ = true; }
    bool renderRequested() const { return renderRequested_; }
    // Clears the request and tells whether there was one (the main loop).
    bool takeRenderRequest();

    // --- The backend's side -------------------------------------------------
    // The window's size in physical pixels; sends "resize" when the stage
    // size changes.
    void setWindowSize(int physicalWidth, int physicalHeight);
    int windowWidth() const { return windowWidth_; }
    int windowHeight() const { return windowHeight_; }
    void setContentsScaleFactor(double factor);
    void setDpi(double dpi) { dpi_ = dpi; }
    void setFullScreenSize(int width, int height) { fullScreenWidth_ = width, fullScreenHeight_ = height; }
    // From stage coordinates to window pixels.
    cairo_matrix_t renderMatrix() const;

private:
    void updateStageSize();
    double alignFactorX() const;
    double alignFactorY() const;

    int designWidth_, designHeight_;
    int windowWidth_, windowHeight_;
    int stageWidth_, stageHeight_;
    int fullScreenWidth_, fullScreenHeight_;
    std::string scaleMode_ = SHOW_ALL;
    std::string align_;
    double contentsScaleFactor_ = 1;
    double dpi_ = 72;
    double frameRate_ = 60;
    uint32_t color_ = 0xFFFFFF;
    bool renderRequested_ = false;
};

}  // namespace platform

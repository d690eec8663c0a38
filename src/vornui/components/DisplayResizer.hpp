#pragma once
// A container that shows one content node inside its box (its width and
// height), fitted by a scale mode and placed by an alignment code.

#include <memory>
#include <string>

#include "vornui/components/Container.hpp"

namespace vornui::components {

class DisplayResizer : public Container {
    PLATFORM_REFLECTED(DisplayResizer)
public:
    explicit DisplayResizer(platform::ConstructKey key, std::shared_ptr<platform::DisplayObject> content = nullptr,
                            platform::Value dataSource = nullptr);
    void afterConstruct() override;

    void preinitialize() override;
    void createChildren() override;
    void redraw() override;
    // Fits and places the content, then the base resize; does nothing at all
    // without content or with a box or content of zero size.
    void resize() override;
    void showBorder(uint32_t color = 0xFF0000, int32_t contentColor = -1) override;

    const std::shared_ptr<platform::DisplayObject>& content() const { return content_; }
    // Puts the node in the old content's place and defers redraw.
    void setContent(const std::shared_ptr<platform::DisplayObject>& node);
    // A ScaleMode code; a change defers the layout.
    const std::string& contentScaleMode() const { return contentScaleMode_; }
    void setContentScaleMode(const std::string& mode);
    // An Align code; a change defers resize.
    const std::string& contentAlign() const { return contentAlign_; }
    void setContentAlign(const std::string& align);

    // When greater than 0, the border also outlines the content in it.
    int32_t contentBorderColor = -1;

protected:
    // The resizer's own part of createChildren, without the base's skin.
    void adoptContent();
    // Scales the content by the mode and places it by the alignment.
    void fitContent();

    std::shared_ptr<platform::DisplayObject> content_;
    std::string contentScaleMode_ = "showAll";
    std::string contentAlign_ = "C";

private:
    std::shared_ptr<platform::DisplayObject> constructorContent_;
};

}  // namespace vornui::components

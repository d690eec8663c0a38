#pragma once
// A display resizer whose content is a bitmap, showing a picture given
// directly or loaded from an address (an embedded asset name, a file path
// or an http(s) URL), optionally stretched by nine-slice scaling. A failed
// load, or one that holds no picture, shows nothing and is passed on as one
// "ioError" from the image; a completed one as "complete".

#include <memory>
#include <string>

#include "platform/display/Bitmap.hpp"
#include "platform/pixels/Geometry.hpp"
#include "vornui/components/DisplayResizer.hpp"
#include "vornui/utils/PictureLoader.hpp"

namespace vornui::components {

class Image : public DisplayResizer {
    PLATFORM_REFLECTED(Image)
public:
    explicit Image(platform::ConstructKey key, std::string url = "", platform::Value dataSource = nullptr);
    void afterConstruct() override;

    void preinitialize() override;
    void createChildren() override;
    void resize() override;
    void redraw() override;
    // A text is taken as the address.
    void setDataSource(const platform::Value& config) override;

    const std::string& url() const { return url_; }
    // A new address starts loading; the empty one forgets the picture.
    void setUrl(const std::string& address);
    const std::shared_ptr<platform::BitmapData>& bitmapData() const { return sourceBmd_; }
    // Shown from the next refresh on.
    void setBitmapData(const std::shared_ptr<platform::BitmapData>& data);
    std::shared_ptr<platform::Bitmap> bitmap() const;
    bool smoothing() const;
    void setSmoothing(bool v);
    // The nine-slice centre, in pixels of the source picture.
    const std::shared_ptr<platform::Rectangle>& scale9Rect() const { return scale9Rect_; }
    void setScale9Rect(const std::shared_ptr<platform::Rectangle>& rect);
    // The bitmap loses its picture and the source is forgotten.
    void dispose(bool clearFromLoader = false);
    // Shows the source, nine-sliced to the box when a rectangle is set.
    void runScale9();

    const std::shared_ptr<utils::PictureLoader>& loader() const { return loader_; }

private:
    void onLoadComplete(const std::shared_ptr<platform::Event>& event);
    void onLoadError(const std::shared_ptr<platform::Event>& event);

    std::string url_;
    std::shared_ptr<platform::Rectangle> scale9Rect_;
    std::shared_ptr<platform::BitmapData> sourceBmd_;
    std::shared_ptr<utils::PictureLoader> loader_;
    std::string constructorUrl_;
};

}  // namespace vornui::components

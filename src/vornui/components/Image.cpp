/*
 * Shows a picture, loaded from an address or supplied as bitmap data, in the bitmap that serves as
 * the resizer's content. The source picture is kept in sourceBmd_, apart from what the bitmap
 * displays. Both resize and redraw queue runScale9, which puts either the source or a version made
 * with scale9Rect_ into the bitmap. When that changes the picture's size, another resize is queued
 * so that the content is fitted again.
 */
#include "vornui/components/Image.hpp"

#include <utility>

#include "ketrane/display/BitmapDataCore.hpp"
#include "platform/core/Debug.hpp"
#include "platform/net/IOErrorEvent.hpp"

namespace vornui::components {

using platform::Args;
using platform::Bitmap;
using platform::Event;
using platform::make;
using platform::Value;

const platform::ClassRecord& Image::staticClass() {
    static const platform::ClassRecord& r =
        platform::ClassBuilder<Image>("vornui.components::Image")
            .base<DisplayResizer>()
            .property("url", &Image::url, &Image::setUrl)
            .property("bitmapData", &Image::bitmapData, &Image::setBitmapData)
            .property("bitmap", &Image::bitmap)
            .property("smoothing", &Image::smoothing, &Image::setSmoothing)
            .property("scale9Rect", &Image::scale9Rect, &Image::setScale9Rect)
            .constructor([](const Args& a) {
                return make<Image>(a.get<std::string>(0, ""), a.get<Value>(1, nullptr));
            })
            .build();
    return r;
}

Image::Image(platform::ConstructKey key, std::string url, Value dataSource)
    : DisplayResizer(key, nullptr, std::move(dataSource)),
      loader_(make<utils::PictureLoader>()),
      constructorUrl_(std::move(url)) {}

// The address goes through setUrl after the base step, so loading starts in the same way as for a
// later change.
void Image::afterConstruct() {
    DisplayResizer::afterConstruct();
    setUrl(constructorUrl_);
}

void Image::preinitialize() {
    DisplayResizer::preinitialize();
    // Replaces the inherited showAll default.
    contentScaleMode_ = "none";
}

void Image::createChildren() {
    // A lone existing child gives the image its size, but becomes the content only if it is a
    // bitmap; otherwise a new bitmap is added next to it.
    if (numChildren() == 1) {
        auto only = getChildAt(0);
        width_ = only->width();
        height_ = only->height();
        if (std::dynamic_pointer_cast<Bitmap>(only)) content_ = only;
    }
    if (!content_) {
        auto shown = make<Bitmap>(nullptr, "auto", true);
        content_ = shown;
        addChild(shown);
        sourceBmd_ = shown->bitmapData();
    } else {
        width_ = content_->width();
        height_ = content_->height();
    }
    // Load results arrive through events, and the handlers pass them on to the image's own
    // listeners.
    addExternalListener(loader_, Event::COMPLETE, method(&Image::onLoadComplete));
    addExternalListener(loader_, platform::IOErrorEvent::IO_ERROR, method(&Image::onLoadError));
}

// Text is taken as a picture address; other values go to the base class.
void Image::setDataSource(const Value& config) {
    if (config.isText()) {
        dataSource_ = config;
        setUrl(config.asText());
        return;
    }
    DisplayResizer::setDataSource(config);
}

void Image::setUrl(const std::string& address) {
    // Setting the current address again does not start another load.
    if (address == url_) return;
    url_ = address;
    if (address.empty())
        sourceBmd_ = nullptr;
    else
        loader_->load(address);
}

// Stores the source without showing it; the queued resize leads to runScale9, which does. The data
// is ignored when the content is not a bitmap.
void Image::setBitmapData(const std::shared_ptr<platform::BitmapData>& data) {
    if (bitmap()) sourceBmd_ = data;
    deferResize();
}

// Null when there is no content or it is some other display object, so callers test the result.
std::shared_ptr<Bitmap> Image::bitmap() const { return std::dynamic_pointer_cast<Bitmap>(content_); }

bool Image::smoothing() const {
    auto b = bitmap();
    return b && b->smoothing();
}

void Image::setSmoothing(bool v) {
    if (auto b = bitmap()) b->setSmoothing(v);
}

void Image::setScale9Rect(const std::shared_ptr<platform::Rectangle>& rect) {
    scale9Rect_ = rect;
    deferResize();
}

// Clears both references, since a remaining sourceBmd_ would be put back by the next runScale9.
void Image::dispose(bool) {
    if (auto b = bitmap()) {
        b->setBitmapData(nullptr);
        sourceBmd_ = nullptr;
    }
}

void Image::resize() {
    DisplayResizer::resize();
    // Queued even when the base resize returned early, as it does for a bitmap that is still
    // empty. That is how a first picture gets shown.
    callLater(method(&Image::runScale9));
}

void Image::redraw() {
    DisplayResizer::redraw();
    callLater(method(&Image::runScale9));
}

// Works from sourceBmd_ rather than from the displayed data, so repeated runs do not scale an
// already scaled picture. If an empty bitmap receives a 200 by 100 picture, the size goes from 0
// by 0 to 200 by 100 and a resize is queued; the next run finds equal sizes and stops.
void Image::runScale9() {
    auto b = bitmap();
    if (!b) return;
    auto sizeOf = [](const std::shared_ptr<platform::BitmapData>& d) {
        return d ? std::pair(d->width(), d->height()) : std::pair(0, 0);
    };
    const auto before = sizeOf(b->bitmapData());
    if (scale9Rect_ && sourceBmd_)
        b->setBitmapData(ketrane::display::BitmapDataCore::scale9Bmd(sourceBmd_, *scale9Rect_,
                                                                     static_cast<int32_t>(width()),
                                                                     static_cast<int32_t>(height())));
    else
        b->setBitmapData(sourceBmd_);
    // A picture of another size needs fitting again; the resize that showed
    // it may have found nothing to fit. The same size ends the exchange.
    if (sizeOf(b->bitmapData()) != before) deferResize();
}

void Image::onLoadComplete(const std::shared_ptr<Event>& event) {
    // The source is updated along with the bitmap, so the queued runScale9 does not bring back the
    // previous picture.
    sourceBmd_ = loader_->content();
    if (auto b = bitmap()) b->setBitmapData(sourceBmd_);
    deferRedraw();
    dispatchEvent(event->clone());
}

// Leaves sourceBmd_ alone, so an earlier picture stays. An event of another type is traced with
// empty text and still passed on.
void Image::onLoadError(const std::shared_ptr<Event>& event) {
    auto io = std::dynamic_pointer_cast<platform::IOErrorEvent>(event);
    platform::trace(std::string("image load failed:"), io ? io->text() : std::string());
    dispatchEvent(event->clone());
}

}  // namespace vornui::components

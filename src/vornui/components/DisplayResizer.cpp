/*
 * Fits one content node into the container's box and aligns it there. The content comes from the
 * constructor, from setContent or from a lone existing child, and an empty sprite stands in when
 * there is none. Layout ends in resize, which scales and positions the content before handing over
 * to the base class. Changing the scale mode queues a layout, while a new alignment queues just a
 * resize.
 */
#include "vornui/components/DisplayResizer.hpp"

#include <algorithm>

#include "ketrane/utils/Align.hpp"
#include "ketrane/utils/ScaleMode.hpp"
#include "platform/display/Sprite.hpp"

namespace vornui::components {

using ketrane::utils::Align;
using ketrane::utils::ScaleMode;
using platform::Args;
using platform::DisplayObject;
using platform::make;
using platform::Value;

const platform::ClassRecord& DisplayResizer::staticClass() {
    static const platform::ClassRecord& r =
        platform::ClassBuilder<DisplayResizer>("vornui.components::DisplayResizer")
            .base<Container>()
            .property("content", &DisplayResizer::content, &DisplayResizer::setContent)
            .property("contentScaleMode", &DisplayResizer::contentScaleMode, &DisplayResizer::setContentScaleMode)
            .property("contentAlign", &DisplayResizer::contentAlign, &DisplayResizer::setContentAlign)
            .field("contentBorderColor", &DisplayResizer::contentBorderColor)
            .constructor([](const Args& a) {
                return make<DisplayResizer>(a.get<std::shared_ptr<DisplayObject>>(0, nullptr),
                                            a.get<Value>(1, nullptr));
            })
            .build();
    return r;
}

DisplayResizer::DisplayResizer(platform::ConstructKey key, std::shared_ptr<DisplayObject> content, Value dataSource)
    : Container(key, std::move(dataSource)), constructorContent_(std::move(content)) {}

// The constructor merely stores the node; it is installed here, once the base class has finished
// its own construction step.
void DisplayResizer::afterConstruct() {
    Container::afterConstruct();
    if (constructorContent_) setContent(std::move(constructorContent_));
}

// Gives the box a starting size of 100 by 100, which adoptContent replaces when there is real
// content to measure.
void DisplayResizer::preinitialize() {
    Container::preinitialize();
    width_ = 100;
    height_ = 100;
}

void DisplayResizer::adoptContent() {
    if (numChildren() == 1 && !content_) content_ = getChildAt(0);
    if (!content_) {
        content_ = make<platform::Sprite>();
    } else {
        width_ = content_->width();
        height_ = content_->height();
    }
    // Content that already has a parent is left where it is.
    if (!content_->parent()) addChild(content_);
}

void DisplayResizer::createChildren() {
    adoptContent();
    Container::createChildren();
}

void DisplayResizer::setContent(const std::shared_ptr<DisplayObject>& node) {
    // Must run before content_ is overwritten, because it needs both the old and the new node.
    swapContent(content_, node);
    content_ = node;
    deferRedraw();
}

void DisplayResizer::setContentScaleMode(const std::string& mode) {
    if (mode == contentScaleMode_) return;
    contentScaleMode_ = mode;
    deferLayout();
}

void DisplayResizer::setContentAlign(const std::string& align) {
    if (align == contentAlign_) return;
    contentAlign_ = align;
    deferResize();
}

void DisplayResizer::redraw() {
    // Attaches content that has no parent at this point, before the base redraw.
    if (content_ && !content_->parent()) addChild(content_);
    Container::redraw();
}

void DisplayResizer::fitContent() {
    const double boxW = width(), boxH = height();
    // The content's width includes its current scale, so the ratio is multiplied by that scale to
    // get an absolute one. Content shown 50 wide at scale 0.5 in a box of 100 gives 100 / 50 * 0.5
    // = 1, and repeated fits do not drift.
    const double fx = boxW / content_->width() * content_->scaleX();
    const double fy = boxH / content_->height() * content_->scaleY();
    const std::string& mode = contentScaleMode_;
    if (mode == ScaleMode::EXACT_FIT) {
        content_->setScaleX(fx);
        content_->setScaleY(fy);
    } else if (mode == ScaleMode::SHOW_ALL || mode == ScaleMode::FULL_FILL || mode == ScaleMode::WIDTH_ONLY ||
               mode == ScaleMode::HEIGHT_ONLY) {
        // For a 100 by 100 box and unscaled content of 200 by 50, fx is 0.5 and fy is 2: SHOW_ALL
        // takes 0.5 and stays inside, FULL_FILL takes 2 and covers the box.
        double s = mode == ScaleMode::SHOW_ALL    ? std::min(fx, fy)
                   : mode == ScaleMode::FULL_FILL ? std::max(fx, fy)
                   : mode == ScaleMode::WIDTH_ONLY ? fx
                                                   : fy;
        content_->setScaleX(s);
        content_->setScaleY(s);
    }
    // Alignment follows scaling because it needs the final size. A factor of 0.5 puts content 25
    // high in a box of 100 at y 37.5; a negative factor leaves that axis alone.
    const double v = Align::verticalFactor(contentAlign_);
    if (v >= 0) content_->setY((boxH - content_->height()) * v);
    const double h = Align::horizontalFactor(contentAlign_);
    if (h >= 0) content_->setX((boxW - content_->width()) * h);
}

void DisplayResizer::resize() {
    // The zero tests protect the divisions in fitContent.
    if (!content_ || width() == 0 || height() == 0 || content_->width() == 0 || content_->height() == 0) return;
    fitContent();
    Container::resize();
}

void DisplayResizer::showBorder(uint32_t color, int32_t contentColor) {
    Container::showBorder(color, contentColor);
    if (contentBorderColor <= 0 || !content_) return;
    // The bounds are in the content's own coordinates; its matrix brings them into this
    // container's, so the outline follows the fitted scale and position.
    platform::Box box = content_->localBounds().transformed(content_->localMatrix());
    auto& g = *border().graphics();
    g.lineStyle(1, static_cast<uint32_t>(contentBorderColor));
    g.drawRect(box.left, box.top, box.width(), box.height());
}

}  // namespace vornui::components

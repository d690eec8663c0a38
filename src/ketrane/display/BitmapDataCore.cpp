/*
 * Builds new images out of existing ones, mostly by creating a blank target and drawing the source
 * into it through a scaling matrix. Both resize overloads go through one shared stretch routine,
 * which the nine-slice scaler also reaches when its borders do not fit. The nine-slice path draws
 * cell by cell using a small cairo-backed drawable, while grey conversion and the row conversions
 * work pixel by pixel. Sources are only read, except that an animated clip is moved through its
 * frames, and a missing source gives an empty result instead of an error.
 */
#include "ketrane/display/BitmapDataCore.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <cairo.h>

#include "platform/pixels/Matrix.hpp"

namespace ketrane::display {

namespace {

// One cell of a source image, painted with its edge pixels extended, so a
// smoothed stretch of the cell blends only its own pixels at its edges.
class SourceCell : public platform::BitmapDrawable {
public:
    // The sub-surface is a window onto the source's pixels, not a copy. Limiting it to the cell
    // makes the padding repeat the cell's own edge instead of reading the neighbouring cell.
    SourceCell(const platform::BitmapData& source, double x, double y, double w, double h)
        : surface_(cairo_surface_create_for_rectangle(source.surface(), x, y, w, h)), x_(x), y_(y) {}
    ~SourceCell() override { cairo_surface_destroy(surface_); }
    // The object owns one cairo reference, released in the destructor; a copy would release it
    // twice.
    SourceCell(const SourceCell&) = delete;
    SourceCell& operator=(const SourceCell&) = delete;

    void paintInto(cairo_t* cr, const platform::ColorTransform*, bool smoothing) const override {
        // Placing the cell at its position in the source lets the caller's matrix work in
        // whole-image coordinates.
        cairo_set_source_surface(cr, surface_, x_, y_);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(cairo_get_source(cr), smoothing ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
        // With padding the pattern has no outer edge, so this fills the entire clip; the caller
        // must set one to confine the cell.
        cairo_paint(cr);
    }

private:
    cairo_surface_t* surface_;
    double x_, y_;
};

}  // namespace

using platform::BitmapData;
using platform::make;
using platform::Matrix;
using platform::Rectangle;

BitmapDataCore::Image BitmapDataCore::scale9Bmd(const Image& bmd, const Rectangle& rect, int32_t width,
                                                int32_t height) {
    if (!bmd) return nullptr;
    const int sw = bmd->width(), sh = bmd->height();
    // Returns the same shared image, not a copy, so writing to the result also changes the source.
    if (sw == width && sh == height) return bmd;
    width = std::max(width, 1);
    height = std::max(height, 1);
    // The source size minus the centre is the space both borders need. The target must be strictly
    // larger, so that at least some centre remains; otherwise the whole image is stretched.
    if (!(width > sw - rect.width && height > sh - rect.height)) return drawResizeBmd(bmd, width, height);
    auto out = make<BitmapData>(width, height, bmd->transparent(), 0);
    const std::array<double, 4> srcX = {0, rect.x, rect.x + rect.width, double(sw)};
    const std::array<double, 4> srcY = {0, rect.y, rect.y + rect.height, double(sh)};
    // The outer cuts keep their distance from the edges and the centre takes the rest. With a 30
    // wide source, a centre at 10 of width 10 and a target of 50, the source cuts 0, 10, 20, 30
    // become 0, 10, 40, 50.
    const std::array<double, 4> dstX = {0, rect.x, width - (sw - (rect.x + rect.width)), double(width)};
    const std::array<double, 4> dstY = {0, rect.y, height - (sh - (rect.y + rect.height)), double(height)};
    for (size_t row = 0; row < 3; ++row) {
        for (size_t col = 0; col < 3; ++col) {
            const double sCellW = srcX[col + 1] - srcX[col], sCellH = srcY[row + 1] - srcY[row];
            const double dCellW = dstX[col + 1] - dstX[col], dCellH = dstY[row + 1] - dstY[row];
            // A centre slice touching an edge leaves a border of zero size; skipping it also
            // avoids dividing by zero below.
            if (sCellW <= 0 || sCellH <= 0 || dCellW <= 0 || dCellH <= 0) continue;
            const double sx = dCellW / sCellW, sy = dCellH / sCellH;
            // The shift cancels the scaling of the cell's own start. In the example above the
            // middle column has scale 3 and shift 10 - 10 * 3 = -20, so 10 maps to 10 and 20 maps
            // to 40.
            Matrix m(sx, 0, 0, sy, dstX[col] - srcX[col] * sx, dstY[row] - srcY[row] * sy);
            Rectangle clip(dstX[col], dstY[row], dCellW, dCellH);
            SourceCell source(*bmd, srcX[col], srcY[row], sCellW, sCellH);
            out->draw(source, &m, nullptr, platform::BlendMode::Normal, &clip, true);
        }
    }
    return out;
}

std::optional<std::vector<BitmapDataCore::Image>> BitmapDataCore::createClips(const Image& bmd, int32_t xNum,
                                                                              int32_t yNum) {
    if (!bmd) return std::nullopt;
    // The fraction is dropped, so pixels left over at the right or bottom belong to no tile: 100
    // pixels in 3 columns give tiles of 33, and the last pixel column is lost.
    const int tileW = static_cast<int>(std::max(double(bmd->width()) / xNum, 1.0));
    const int tileH = static_cast<int>(std::max(double(bmd->height()) / yNum, 1.0));
    std::vector<Image> tiles;
    for (int row = 0; row < yNum; ++row) {
        for (int col = 0; col < xNum; ++col) {
            auto tile = make<BitmapData>(tileW, tileH, true, 0xFFFFFFFF);
            tile->copyPixels(*bmd, Rectangle(col * tileW, row * tileH, tileW, tileH), platform::Point(0, 0));
            tiles.push_back(tile);
        }
    }
    return tiles;
}

BitmapDataCore::Image BitmapDataCore::stretched(const platform::BitmapDrawable& source, double sourceWidth,
                                                double sourceHeight, int32_t width, int32_t height) {
    auto out = make<BitmapData>(std::max(width, 1), std::max(height, 1), true, 0);
    // An empty source gives a blank image of the requested size, and the divisions below never see
    // zero.
    if (sourceWidth <= 0 || sourceHeight <= 0) return out;
    Matrix m(width / sourceWidth, 0, 0, height / sourceHeight, 0, 0);
    out->draw(source, &m);
    return out;
}

BitmapDataCore::Image BitmapDataCore::drawResizeBmd(const Image& source, int32_t width, int32_t height) {
    if (!source) return nullptr;
    return stretched(*source, source->width(), source->height(), width, height);
}

BitmapDataCore::Image BitmapDataCore::drawResizeBmd(const platform::DisplayObject& source, int32_t width,
                                                    int32_t height) {
    return stretched(source, source.width(), source.height(), width, height);
}

BitmapDataCore::Image BitmapDataCore::drawScaleBmd(const Image& source, double scaleX, double scaleY) {
    if (!source) return nullptr;
    // The size is rounded but the matrix keeps the exact scale, so the last column may be only
    // partly covered: 5 pixels at 0.5 make an image 3 wide with 2.5 filled.
    const int w = std::max(1, static_cast<int>(std::lround(source->width() * scaleX)));
    const int h = std::max(1, static_cast<int>(std::lround(source->height() * scaleY)));
    auto out = make<BitmapData>(w, h, true, 0x00FFFFFF);
    Matrix m(scaleX, 0, 0, scaleY, 0, 0);
    out->draw(*source, &m);
    return out;
}

BitmapDataCore::Image BitmapDataCore::toGray(const Image& source) {
    if (!source) return nullptr;
    auto out = make<BitmapData>(source->width(), source->height(), true, 0xFFFFFFFF);
    out->lock();
    for (int y = 0; y < source->height(); ++y) {
        for (int x = 0; x < source->width(); ++x) {
            const uint32_t p = source->getPixel32(x, y);
            const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // The weights add up to 100, so the result stays within 0 to 255; the division
            // truncates, and pure red gives 7650 / 100 = 76. Source alpha is ignored.
            const uint32_t grey = (30 * r + 59 * g + 11 * b) / 100;
            out->setPixel32(x, y, 0xFF000000u | grey << 16 | grey << 8 | grey);
        }
    }
    out->unlock();
    return out;
}

BitmapDataCore::Rows BitmapDataCore::bmdToArr(const Image& bmd) {
    Rows rows;
    if (!bmd) return rows;
    for (int y = 0; y < bmd->height(); ++y) {
        std::vector<uint32_t> row(static_cast<size_t>(bmd->width()));
        for (int x = 0; x < bmd->width(); ++x) row[static_cast<size_t>(x)] = bmd->getPixel32(x, y);
        rows.push_back(std::move(row));
    }
    return rows;
}

BitmapDataCore::Image BitmapDataCore::arrToBmd(const Rows& arr, double scale) {
    // The first row sets the width. Longer rows are cut to it, and shorter ones leave the rest of
    // their line transparent.
    const int w = arr.empty() ? 0 : static_cast<int>(arr.front().size());
    const int h = static_cast<int>(arr.size());
    auto out = make<BitmapData>(std::max(w, 1), std::max(h, 1), true, 0);
    for (int y = 0; y < h; ++y) {
        const auto& row = arr[static_cast<size_t>(y)];
        for (int x = 0; x < w && x < static_cast<int>(row.size()); ++x)
            if (uint32_t v = row[static_cast<size_t>(x)]) out->setPixel32(x, y, v);
    }
    return scale == 1 ? out : drawScaleBmd(out, scale, scale);
}

std::vector<BitmapDataCore::Image> BitmapDataCore::mcToBmdV(const std::shared_ptr<platform::FrameClip>& mc,
                                                            bool useCenterTranslate, double xOffset, double yOffset) {
    std::vector<Image> frames;
    if (!mc) return frames;
    for (int32_t frame = 1; frame <= mc->totalFrames(); ++frame) {
        // The clip must be on the frame before it is measured, since its size can differ from
        // frame to frame.
        mc->gotoAndStop(frame);
        const double w = mc->width() + xOffset, h = mc->height() + yOffset;
        auto out = make<BitmapData>(std::max(1, static_cast<int>(std::lround(w))),
                                    std::max(1, static_cast<int>(std::lround(h))), true, 0);
        // Moves the clip's origin to the middle of the image, so the offsets become an even
        // margin: a 40 wide clip with an offset of 10 is drawn 25 from the left. Without centring,
        // the extra space lies to the right and below.
        Matrix m(1, 0, 0, 1, useCenterTranslate ? w / 2 : 0, useCenterTranslate ? h / 2 : 0);
        out->draw(*mc, &m);
        frames.push_back(out);
    }
    return frames;
}

}  // namespace ketrane::display

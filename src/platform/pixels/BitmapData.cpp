// Pixel images: construction, reflection, pixel access, fills and copies.

#include "platform/pixels/BitmapData.hpp"

#include <algorithm>
#include <cstring>

#include "platform/pixels/BitmapDataPixels.hpp"
#include "platform/pixels/BitmapDataRegion.hpp"
#include "platform/pixels/ColorTransform.hpp"

namespace platform {

// Keeps an ARGB image in a cairo image surface whose pixels are stored premultiplied, while
// colours passed in and read back are plain ARGB. An edit clips its area to the image, gets a
// pointer from beginWrite(), converts through toStored() or works on stored pixels directly, and
// closes with endWrite(), which marks the surface dirty, raises the version and tells the
// watchers. The version also keys the cached answer of opaquePixels(). Disposal leaves the object
// alive with a null surface, and checkAlive() turns later pixel access into an ArgumentError.
const ClassRecord& BitmapData::staticClass() {
    static const ClassRecord& r =
        ClassBuilder<BitmapData>("platform::BitmapData")
            .property("width", &BitmapData::width)
            .property("height", &BitmapData::height)
            .property("transparent", &BitmapData::transparent)
            .property("rect", &BitmapData::rect)
            .method("getPixel", &BitmapData::getPixel)
            .method("getPixel32", &BitmapData::getPixel32)
            .method("setPixel", &BitmapData::setPixel)
            .method("setPixel32", &BitmapData::setPixel32)
            .method("fillRect", &BitmapData::fillRect)
            .method("colorTransform", &BitmapData::colorTransform)
            .method("clone", &BitmapData::clone)
            .method("lock", &BitmapData::lock)
            .method("unlock", &BitmapData::unlock)
            .method("dispose", &BitmapData::dispose)
            .constructor([](const Args& a) {
                // A missing width or height becomes 0, which checkSize() refuses with an
                // ArgumentError; the default fill is opaque white.
                return make<BitmapData>(a.get<int32_t>(0, 0), a.get<int32_t>(1, 0), a.get(2, true),
                                        a.get<uint32_t>(3, 0xFFFFFFFFu));
            })
            .build();
    return r;
}

namespace {
// Runs staticClass() during static initialization, so the class record is built without waiting
// for a first use.
[[maybe_unused]] const ClassRecord& bitmapDataRegistered = BitmapData::staticClass();

void checkSize(int width, int height) {
    // The product is taken in 64 bits, so the area test cannot overflow an int.
    if (width < 1 || height < 1 || width > BitmapData::MAX_SIDE || height > BitmapData::MAX_SIDE ||
        int64_t{width} * height > BitmapData::MAX_PIXELS)
        throw ArgumentError("invalid bitmap size " + std::to_string(width) + " x " + std::to_string(height));
}
}  // namespace

BitmapData::BitmapData(int width, int height, bool transparent, uint32_t fillColor)
    : width_(width), height_(height), transparent_(transparent) {
    // Throws before a surface exists, so there is nothing to release at this point.
    checkSize(width, height);
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        // Cairo returns an error surface rather than null, and a throwing constructor never
        // reaches the destructor, so it has to be released here.
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
        throw Error("cannot allocate a bitmap of " + std::to_string(width) + " x " + std::to_string(height));
    }
    if (fillColor != 0) fillRect(Rectangle(0, 0, width, height), fillColor);  // a new surface is all 0
    // The initial fill went through endWrite() and raised the version; a new bitmap starts again
    // from 0.
    version_ = 0;
}

// Takes over the caller's reference to the surface, also on failure: a surface that is refused is
// destroyed before the throw, so the caller must not release it in either case.
BitmapData::BitmapData(cairo_surface_t* adoptedSurface, bool transparent)
    : surface_(adoptedSurface), transparent_(transparent) {
    if (!surface_ || cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS ||
        cairo_image_surface_get_format(surface_) != CAIRO_FORMAT_ARGB32) {
        if (surface_) cairo_surface_destroy(surface_);
        surface_ = nullptr;
        throw ArgumentError("a bitmap needs an ARGB32 image surface");
    }
    width_ = cairo_image_surface_get_width(surface_);
    height_ = cairo_image_surface_get_height(surface_);
}

BitmapData::~BitmapData() {
    // Watches can outlive the bitmap, so their pointers are cleared before it goes.
    for (PixelWatch* w : watches_) w->source_ = nullptr, w->observer_ = nullptr;
    if (surface_) cairo_surface_destroy(surface_);
}

void BitmapData::pixelsChanged() {
    ++version_;
    // By index, so that a watcher leaving while told cannot break the walk.
    for (size_t i = 0; i < watches_.size(); ++i) watches_[i]->observer_->pixelsChanged();
}

void BitmapData::checkAlive() const {
    if (!surface_) throw ArgumentError("the bitmap has been disposed");
}

int BitmapData::width() const {
    checkAlive();
    return width_;
}

int BitmapData::height() const {
    checkAlive();
    return height_;
}

// Answers false for a disposed bitmap instead of throwing. An image without transparency needs no
// scan; otherwise the pixels are scanned once per version and the result is reused until
// pixelsChanged() moves the version on.
bool BitmapData::opaquePixels() const {
    if (!surface_) return false;
    if (!transparent_) return true;
    if (opaqueVersion_ == version_) return opaque_;
    cairo_surface_flush(surface_);
    const auto* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    uint32_t all = 0xFF000000;
    for (int y = 0; y < height_ && all == 0xFF000000; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        // The OR sets the colour bits so that only alpha can clear anything: a pixel with alpha
        // 0x80 turns 0xFF000000 into 0x80000000, and the outer loop stops after that row.
        for (int x = 0; x < width_; ++x) all &= row[x] | 0x00FFFFFF;
    }
    opaqueVersion_ = version_;
    opaque_ = all == 0xFF000000;
    return opaque_;
}

bool BitmapData::transparent() const {
    checkAlive();
    return transparent_;
}

std::shared_ptr<Rectangle> BitmapData::rect() const {
    checkAlive();
    return make<Rectangle>(0, 0, width_, height_);
}

// Cairo gives the stride in bytes and a pixel takes 4. Rows must be stepped by this and not by the
// width, since an adopted surface may have padded rows.
size_t BitmapData::stridePixels() const { return static_cast<size_t>(cairo_image_surface_get_stride(surface_)) / 4; }

// The flush completes pending cairo drawing before the memory is touched directly. The pointer is
// good only while the surface lives.
uint32_t* BitmapData::beginRead() const {
    checkAlive();
    cairo_surface_flush(surface_);
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface_));
}

uint32_t* BitmapData::beginWrite() { return beginRead(); }

void BitmapData::endWrite() {
    cairo_surface_mark_dirty(surface_);
    pixelsChanged();
}

// For 0x80FF0000 a transparent image stores 0x80800000, while an opaque one first forces alpha to
// 255 and stores 0xFFFF0000.
uint32_t BitmapData::toStored(uint32_t argb) const {
    return pixels::premultiply(transparent_ ? argb : argb | 0xFF000000u);
}

PixelRect BitmapData::clipToImage(const Rectangle& area) const {
    checkAlive();
    return region::intersect(region::fromRectangle(area), {0, 0, width_, height_});
}

uint32_t BitmapData::getPixel(int x, int y) const { return getPixel32(x, y) & 0xFFFFFF; }

// Outside the image the answer is 0, but a disposed bitmap throws whatever the coordinates,
// because beginRead() comes first. Colours of translucent pixels may come back slightly changed,
// as premultiplying rounds.
uint32_t BitmapData::getPixel32(int x, int y) const {
    const uint32_t* data = beginRead();
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return pixels::unpremultiply(data[static_cast<size_t>(y) * stridePixels() + static_cast<size_t>(x)]);
}

// Keeps the pixel's present alpha. On a fully transparent pixel the new colour is therefore lost,
// since premultiplying by alpha 0 stores 0.
void BitmapData::setPixel(int x, int y, uint32_t rgb) {
    uint32_t alpha = getPixel32(x, y) & 0xFF000000u;
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    setPixel32(x, y, alpha | (rgb & 0xFFFFFF));
}

// Each call inside the image raises the version and tells every watcher, so larger edits are
// cheaper through fillRect() or setPixels().
void BitmapData::setPixel32(int x, int y, uint32_t argb) {
    uint32_t* data = beginWrite();
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    data[static_cast<size_t>(y) * stridePixels() + static_cast<size_t>(x)] = toStored(argb);
    endWrite();
}

// Replaces the pixels, alpha included, without blending. An area wholly outside the image changes
// nothing and tells no one.
void BitmapData::fillRect(const Rectangle& area, uint32_t argb) {
    PixelRect r = clipToImage(area);
    if (r.empty()) return;
    uint32_t* data = beginWrite();
    const uint32_t value = toStored(argb);
    for (int y = r.y; y < r.y + r.height; ++y) {
        uint32_t* row = data + static_cast<size_t>(y) * stridePixels() + r.x;
        std::fill(row, row + r.width, value);
    }
    endWrite();
}

// The area is not clipped here: it must already lie inside the image.
void BitmapData::forceOpaque(const PixelRect& area) {
    uint32_t* data = beginWrite();
    for (int y = area.y; y < area.y + area.height; ++y) {
        uint32_t* row = data + static_cast<size_t>(y) * stridePixels();
        for (int x = area.x; x < area.x + area.width; ++x) {
            // The colour is unpremultiplied before alpha is raised, or it would stay darkened:
            // 0x80800000 becomes 0xFFFF0000, not 0xFF800000.
            if ((row[x] >> 24) != 255) row[x] = pixels::unpremultiply(row[x]) | 0xFF000000u;
        }
    }
    cairo_surface_mark_dirty(surface_);
}

namespace {

// Copies premultiplied rows; the mask (when given) scales each pixel.
struct CopySpan {
    const uint32_t* src;
    const uint32_t* mask;  // alpha source, premultiplied, or null
    uint32_t* dst;
    int count;
};

// The order matters: the mask scales the source first, the result is blended over the old
// destination pixel, and only then is any remaining translucency removed for an opaque
// destination.
void copyRow(const CopySpan& s, bool merge, bool destOpaque) {
    for (int i = 0; i < s.count; ++i) {
        uint32_t p = s.src[i];
        if (s.mask) p = pixels::scalePixel(p, s.mask[i] >> 24);
        if (merge) p = pixels::over(p, s.dst[i]);
        if (destOpaque && (p >> 24) != 255) p = pixels::unpremultiply(p) | 0xFF000000u;
        s.dst[i] = p;
    }
}

}  // namespace

void BitmapData::copyPixels(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                            const BitmapData* alphaBitmap, const Point* alphaPoint, bool mergeAlpha) {
    checkAlive();
    source.checkAlive();
    if (alphaBitmap) alphaBitmap->checkAlive();
    // Clips against both images at once, so the loops below need no bounds checks.
    region::Copy copy = region::clipCopy(region::fromRectangle(sourceRect), region::toPixel(destPoint.x),
                                         region::toPixel(destPoint.y), source.width_, source.height_, width_, height_);
    if (copy.source.empty()) return;

    // Reading and writing the same image: take the source rows first.
    std::vector<uint32_t> own;
    const uint32_t* srcBase = nullptr;
    size_t srcStride = 0;
    if (&source == this) {
        // Without the copy, moving a region down by one row would read rows already overwritten.
        // The copied rows are packed, so their stride is the region's width.
        own = region::read(source, copy.source);
        srcBase = own.data();
        srcStride = static_cast<size_t>(copy.source.width);
    } else {
        srcStride = source.stridePixels();
        srcBase = source.beginRead() + static_cast<size_t>(copy.source.y) * srcStride + copy.source.x;
    }

    // The mask's pixels, laid out like the source region; beyond the mask, 0.
    std::vector<uint32_t> mask;
    if (alphaBitmap) {
        const PixelRect asked = region::fromRectangle(sourceRect);
        // Shifts the mask by as much as clipping cut from the source's left edge: a sourceRect
        // starting at x -3 with alphaPoint x 10 is clipped to 0, and the mask is read from 13.
        int ax = (alphaPoint ? region::toPixel(alphaPoint->x) : 0) + copy.source.x - asked.x;
        int ay = (alphaPoint ? region::toPixel(alphaPoint->y) : 0) + copy.source.y - asked.y;
        mask = region::readPadded(*alphaBitmap, {ax, ay, copy.source.width, copy.source.height});
    }

    uint32_t* dstData = beginWrite();
    const bool sourceOpaque = !source.transparent_;
    for (int row = 0; row < copy.source.height; ++row) {
        const uint32_t* src = srcBase + static_cast<size_t>(row) * srcStride;
        uint32_t* dst = dstData + static_cast<size_t>(copy.destY + row) * stridePixels() + copy.destX;
        const uint32_t* maskRow = mask.empty() ? nullptr : mask.data() + static_cast<size_t>(row) * copy.source.width;
        // Whole rows can be copied when no mask applies and blending would change nothing (an
        // opaque source), or when no blending is asked and the destination may hold translucent
        // pixels.
        if (!maskRow && (sourceOpaque || (!mergeAlpha && transparent_)))
            std::memmove(dst, src, static_cast<size_t>(copy.source.width) * 4);
        else
            copyRow({src, maskRow, dst, copy.source.width}, mergeAlpha, !transparent_);
    }
    endWrite();
}

std::shared_ptr<BitmapData> BitmapData::clone() const {
    checkAlive();
    auto copy = make<BitmapData>(width_, height_, transparent_, 0u);
    const uint32_t* src = beginRead();
    uint32_t* dst = copy->beginWrite();
    // Both surfaces are ARGB32 of the same size, and the block copy relies on their strides being
    // equal.
    std::memcpy(dst, src, static_cast<size_t>(cairo_image_surface_get_stride(surface_)) * height_);
    copy->endWrite();
    copy->version_ = 0;
    return copy;
}

// An identity transform returns early, leaving the version and the watchers alone.
void BitmapData::colorTransform(const Rectangle& area, const ColorTransform& transform) {
    PixelRect r = clipToImage(area);
    if (r.empty() || transform.isIdentity()) return;
    const region::ColorTables tables(transform, !transparent_);
    uint32_t* data = beginWrite();
    for (int y = r.y; y < r.y + r.height; ++y) {
        uint32_t* row = data + static_cast<size_t>(y) * stridePixels() + r.x;
        tables.apply(row, row, r.width);
    }
    endWrite();
}

// The result covers only the part of the area inside the image, row by row, so it can be shorter
// than width times height of the area asked.
std::vector<uint32_t> BitmapData::getPixels(const Rectangle& area) const {
    PixelRect r = clipToImage(area);
    std::vector<uint32_t> out = region::read(*this, r);
    for (uint32_t& p : out) p = pixels::unpremultiply(p);
    return out;
}

// Values are laid over the clipped area, matching getPixels(): with an area at x -1 and width 3,
// each row takes two values and the third starts the next row. A short list leaves the remaining
// pixels as they were, and surplus values are ignored.
void BitmapData::setPixels(const Rectangle& area, std::span<const uint32_t> values) {
    PixelRect r = clipToImage(area);
    if (r.empty() || values.empty()) return;
    uint32_t* data = beginWrite();
    size_t next = 0;
    for (int y = r.y; y < r.y + r.height && next < values.size(); ++y) {
        uint32_t* row = data + static_cast<size_t>(y) * stridePixels();
        for (int x = r.x; x < r.x + r.width && next < values.size(); ++x) row[x] = toStored(values[next++]);
    }
    endWrite();
}

void BitmapData::lock() {
    checkAlive();
    ++lockDepth_;
}

// Pairs may nest; an unlock() without a lock() is ignored, so the depth stays at 0 or above.
void BitmapData::unlock() {
    checkAlive();
    if (lockDepth_ > 0) --lockDepth_;
}

void BitmapData::dispose() {
    if (!surface_) return;
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    // Told after the surface is cleared, so watchers already find the bitmap disposed. A second
    // dispose() returns early and does not tell them again.
    pixelsChanged();
}

}  // namespace platform

#pragma once
// A pixel image: 32-bit ARGB, transparent or opaque, stored as one cairo
// image surface (ARGB32, premultiplied) that the renderer paints directly.
//
// Colours at this interface are 0xAARRGGBB, not premultiplied. Storing them
// premultiplied rounds the colour of a translucent pixel: a value written
// with setPixel32 reads back exactly at alpha 255, within ±1 per channel
// from alpha 128 up, and within 255 / (2·alpha) below; at alpha 0 the colour
// is gone and the pixel reads 0. An opaque image keeps alpha 255 everywhere.
//
// Every operation that changes pixels increments version(), which keys the
// renderer's caches, and tells the image's watchers (see PixelWatch). After
// dispose() every operation on it, or with it as a source, raises Error;
// disposed(), version() and surface() (null then) stay usable, and
// paintInto() paints nothing, so a render pass survives.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/pixels/BitmapDrawable.hpp"
#include "platform/pixels/PixelWatch.hpp"
#include "platform/pixels/Geometry.hpp"
#include "platform/core/Reflection.hpp"

namespace platform {

class BitmapFilter;
class ColorTransform;
class Matrix;

// A whole-pixel rectangle.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

class BitmapData : public Reflected, public BitmapDrawable {
    PLATFORM_REFLECTED(BitmapData)
public:
    static constexpr int MAX_SIDE = 16384;
    static constexpr int64_t MAX_PIXELS = 4096 * 4096;

    // Width and height from 1 to MAX_SIDE, at most MAX_PIXELS in all;
    // otherwise ArgumentError.
    BitmapData(int width, int height, bool transparent = true, uint32_t fillColor = 0xFFFFFFFF);
    // Takes over an ARGB32 surface (the decoder's result).
    BitmapData(cairo_surface_t* adoptedSurface, bool transparent);
    ~BitmapData() override;

    int width() const;
    int height() const;
    bool transparent() const;
    std::shared_ptr<Rectangle> rect() const;

    cairo_surface_t* surface() const { return surface_; }
    uint64_t version() const { return version_; }
    bool disposed() const { return surface_ == nullptr; }
    // Whether every pixel is opaque (always so without transparency);
    // worked out once per version.
    bool opaquePixels() const;

    // Pixels outside the image read 0 and ignore writes.
    uint32_t getPixel(int x, int y) const;  // 0xRRGGBB
    uint32_t getPixel32(int x, int y) const;
    // Keeps the pixel's alpha.
    void setPixel(int x, int y, uint32_t rgb);
    void setPixel32(int x, int y, uint32_t argb);
    void fillRect(const Rectangle& area, uint32_t argb);

    // Copies the source's pixels of sourceRect to destPoint. With an alpha
    // bitmap, the source's alpha is multiplied by that image's alpha from
    // alphaPoint on (outside it, 0). mergeAlpha composites the copied pixels
    // over this image instead of replacing them.
    void copyPixels(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                    const BitmapData* alphaBitmap = nullptr, const Point* alphaPoint = nullptr,
                    bool mergeAlpha = false);
    std::shared_ptr<BitmapData> clone() const;

    // Paints a pixel image or a display object onto this one. Multiply is
    // the separable multiply blend; subtract takes the source from the
    // image (each channel max(0, destination − source)), composited with
    // the same alpha rule as multiply.
    void draw(const BitmapDrawable& source, const Matrix* matrix = nullptr,
              const ColorTransform* colorTransform = nullptr, BlendMode blendMode = BlendMode::Normal,
              const Rectangle* clipRect = nullptr, bool smoothing = false);

    void colorTransform(const Rectangle& area, const ColorTransform& transform);

    // For every pixel p of sourceRect: when (p & mask) op (threshold & mask)
    // holds, the pixel at the same place from destPoint becomes `color`;
    // otherwise it becomes p when copySource is set, or stays. Returns how
    // many held. op is one of "<", "<=", ">", ">=", "==", "!=" (else
    // ArgumentError).
    uint32_t threshold(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                       std::string_view operation, uint32_t thresholdValue, uint32_t color,
                       uint32_t mask = 0xFFFFFFFF, bool copySource = false);

    // Writes the filtered pixels of sourceRect to destPoint; pixels beyond
    // sourceRect count as transparent.
    void applyFilter(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                     const BitmapFilter& filter);

    // Channel bits of noise and perlinNoise.
    static constexpr uint32_t RED = 1, GREEN = 2, BLUE = 4, ALPHA = 8;

    // Every pixel anew: each chosen channel uniform in [low, high] (one value
    // for red, green and blue with grayScale); channels not chosen are 0,
    // and alpha 255. Depends only on the seed.
    void noise(int32_t randomSeed, uint32_t low = 0, uint32_t high = 255, uint32_t channelOptions = 7,
               bool grayScale = false);
    // Fractal gradient noise of base size baseX × baseY pixels; stitch makes
    // the image tile seamlessly; fractalNoise false gives turbulence.
    // Channels as for noise; offsets (one point per octave) shift octaves.
    void perlinNoise(double baseX, double baseY, uint32_t numOctaves, int32_t randomSeed, bool stitch,
                     bool fractalNoise, uint32_t channelOptions = 7, bool grayScale = false,
                     std::span<const std::shared_ptr<Point>> offsets = {});

    // Marks a batch of changes; changes count in version() either way.
    void lock();
    void unlock();
    bool locked() const { return lockDepth_ > 0; }

    void dispose();

    // Row by row, 0xAARRGGBB.
    std::vector<uint32_t> getPixels(const Rectangle& area) const;
    // Writes as many values as fit the area, row by row; extra ones are
    // ignored, missing ones leave pixels as they were.
    void setPixels(const Rectangle& area, std::span<const uint32_t> pixels);

    void paintInto(cairo_t* cr, const ColorTransform* colorTransform, bool smoothing) const override;

    // The image clipped to its bounds, whole pixels (edges rounded).
    PixelRect clipToImage(const Rectangle& area) const;

private:
    friend class PixelWatch;

    void checkAlive() const;
    // Counts a change of the pixels and tells the watchers.
    void pixelsChanged();
    // Raw premultiplied rows, after flushing cairo's pending drawing.
    uint32_t* beginRead() const;
    uint32_t* beginWrite();
    // After writing raw pixels: tell cairo, count the change.
    void endWrite();
    size_t stridePixels() const;
    uint32_t toStored(uint32_t argb) const;
    void forceOpaque(const PixelRect& area);
    void drawWithCairo(const BitmapDrawable& source, const Matrix* matrix, const ColorTransform* colorTransform,
                       bool multiply, const PixelRect& clip, bool smoothing);
    void blendDirect(const BitmapData& source, int dx, int dy, const PixelRect& clip, BlendMode mode);
    void drawSubtract(const BitmapDrawable& source, const Matrix* matrix, const ColorTransform* colorTransform,
                      const PixelRect& clip, bool smoothing);

    cairo_surface_t* surface_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    bool transparent_ = true;
    uint64_t version_ = 0;
    int lockDepth_ = 0;
    mutable uint64_t opaqueVersion_ = ~uint64_t(0);
    mutable bool opaque_ = false;
    std::vector<PixelWatch*> watches_;
};

}  // namespace platform

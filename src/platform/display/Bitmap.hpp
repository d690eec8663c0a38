#pragma once
// A display object that shows a pixel image, smoothed or not when scaled.
//
// Drawn unrotated, the image is placed on whole device pixels; scaled
// without rotation it is painted from a scaled copy that every Bitmap
// showing the image at that size shares (see ScaledImage).

#include <cairo.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/pixels/BitmapData.hpp"
#include "platform/display/DisplayObject.hpp"

namespace platform {

class Bitmap : public DisplayObject, private PixelObserver {
    PLATFORM_REFLECTED(Bitmap)
public:
    explicit Bitmap(std::shared_ptr<BitmapData> bitmapData = nullptr, std::string pixelSnapping = "auto",
                    bool smoothing = false);

    const std::shared_ptr<BitmapData>& bitmapData() const { return bitmapData_; }
    void setBitmapData(const std::shared_ptr<BitmapData>& data);
    bool smoothing() const { return smoothing_; }
    void setSmoothing(bool v);
    // "auto" (whole pixels when neither rotated nor skewed), "always", "never".
    const std::string& pixelSnapping() const { return pixelSnapping_; }
    void setPixelSnapping(const std::string& v);

    void drawContent(DrawContext& ctx) const override;
    Box contentBounds(bool withStrokes) const override;

    // The whole image when all its pixels are opaque and it is drawn
    // without smoothing (smoothed edges blend with what lies under).
    Box opaqueBounds() const override;
    // Snapped to whole pixels, a picture moved by less than a pixel paints
    // the same pixels.
    bool paintsAlikeUnder(const cairo_matrix_t& was, const cairo_matrix_t& is) const override;

private:
    struct Placement {
        int left = 0, top = 0, width = 0, height = 0;
        bool operator==(const Placement&) const = default;
    };
    // The device pixels a snapped paint covers under m; none when the
    // transform does not allow one (rotated, skewed, never snapped, too large).
    std::optional<Placement> snappedPlacement(const cairo_matrix_t& m) const;
    // Paints from the scaled copy; false when the transform does not allow one.
    bool paintScaled(cairo_t* cr, const cairo_matrix_t& m, double alpha) const;
    // The image is shared: its pixels change without this node being touched.
    void pixelsChanged() override { contentChanged(); }

    std::shared_ptr<BitmapData> bitmapData_;
    PixelWatch watch_;
    std::string pixelSnapping_;
    bool smoothing_;
};

}  // namespace platform

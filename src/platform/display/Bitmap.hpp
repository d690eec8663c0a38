#pragma once
// A display object that shows a pixel image, smoothed or not when scaled.
//
// Drawn unrotated, the image is placed on whole device pixels; scaled
// without rotation it is painted from a scaled copy kept until the image,
// its version or the scale changes (pixel-art sprites scaled by 2 or 3 cost
// one plain copy per frame).

#include <cairo.h>

#include <memory>
#include <string>

#include "platform/pixels/BitmapData.hpp"
#include "platform/display/DisplayObject.hpp"

namespace platform {

class Bitmap : public DisplayObject {
    PLATFORM_REFLECTED(Bitmap)
public:
    explicit Bitmap(std::shared_ptr<BitmapData> bitmapData = nullptr, std::string pixelSnapping = "auto",
                    bool smoothing = false);
    ~Bitmap() override;

    const std::shared_ptr<BitmapData>& bitmapData() const { return bitmapData_; }
    void setBitmapData(const std::shared_ptr<BitmapData>& data);
    bool smoothing() const { return smoothing_; }
    void setSmoothing(bool v);
    // "auto" (whole pixels when neither rotated nor skewed), "always", "never".
    const std::string& pixelSnapping() const { return pixelSnapping_; }
    void setPixelSnapping(const std::string& v);

    void drawContent(DrawContext& ctx) const override;
    Box contentBounds(bool withStrokes) const override;
    uint64_t contentStamp() const override;

private:
    struct ScaledCopy {
        cairo_surface_t* surface = nullptr;
        const cairo_surface_t* source = nullptr;
        uint64_t version = 0;
        int width = 0, height = 0;
        bool smoothing = false;
    };

    // Paints from the scaled copy; false when the transform does not allow one.
    bool paintScaled(cairo_t* cr, const cairo_matrix_t& m, double alpha) const;
    cairo_surface_t* scaledCopy(int width, int height) const;
    void dropScaledCopy() const;

    std::shared_ptr<BitmapData> bitmapData_;
    std::string pixelSnapping_;
    bool smoothing_;
    mutable ScaledCopy scaled_;
};

}  // namespace platform

#pragma once
// What a pixel image's draw() can paint: another pixel image or a display
// object (with its children). Both sides implement this one interface, so
// pixel images need not know the display tree.

#include <cairo.h>

namespace platform {

class ColorTransform;

enum class BlendMode { Normal, Multiply, Subtract };

class BitmapDrawable {
public:
    virtual ~BitmapDrawable() = default;
    // Paints at the origin of cr's current transform (the caller has set it
    // to the draw's matrix and clip). A colour transform, when given, is
    // applied to every painted pixel; smoothing chooses the image filter.
    virtual void paintInto(cairo_t* cr, const ColorTransform* colorTransform, bool smoothing) const = 0;
};

}  // namespace platform

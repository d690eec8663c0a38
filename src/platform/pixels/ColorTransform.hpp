#pragma once
// A colour transform: each channel c becomes c·multiplier + offset, clamped
// to 0..255 (offsets in -255..255).

#include <cstdint>

#include "platform/core/Reflection.hpp"

namespace platform {

class ColorTransform : public Reflected {
    PLATFORM_REFLECTED(ColorTransform)
public:
    explicit ColorTransform(double redMul = 1, double greenMul = 1, double blueMul = 1, double alphaMul = 1,
                            double redOff = 0, double greenOff = 0, double blueOff = 0, double alphaOff = 0)
        : redMultiplier(redMul), greenMultiplier(greenMul), blueMultiplier(blueMul), alphaMultiplier(alphaMul),
          redOffset(redOff), greenOffset(greenOff), blueOffset(blueOff), alphaOffset(alphaOff) {}

    double redMultiplier, greenMultiplier, blueMultiplier, alphaMultiplier;
    double redOffset, greenOffset, blueOffset, alphaOffset;

    // The RGB part as 0xRRGGBB; setting it makes the colour solid: offsets
    // take the colour, and the RGB multipliers become 0.
    uint32_t color() const;
    void setColor(uint32_t rgb);
    // This transform applied after `inner` (inner first, then this).
    void concat(const ColorTransform& inner);
    bool isIdentity() const;
    // A non-premultiplied 0xAARRGGBB pixel through the transform.
    uint32_t apply(uint32_t argb) const;
};

}  // namespace platform

/*
 * Holds the arithmetic of a per-channel multiply and add, and its reflected description.
 * Multipliers and offsets stay unclamped doubles; values are cut to bytes only when a pixel or the
 * packed colour is produced. Transforms can therefore be combined first and applied to pixels
 * once.
 */
#include "platform/pixels/ColorTransform.hpp"

#include <algorithm>
#include <cmath>

namespace platform {

const ClassRecord& ColorTransform::staticClass() {
    static const ClassRecord& r =
        ClassBuilder<ColorTransform>("platform::ColorTransform")
            .field("redMultiplier", &ColorTransform::redMultiplier)
            .field("greenMultiplier", &ColorTransform::greenMultiplier)
            .field("blueMultiplier", &ColorTransform::blueMultiplier)
            .field("alphaMultiplier", &ColorTransform::alphaMultiplier)
            .field("redOffset", &ColorTransform::redOffset)
            .field("greenOffset", &ColorTransform::greenOffset)
            .field("blueOffset", &ColorTransform::blueOffset)
            .field("alphaOffset", &ColorTransform::alphaOffset)
            .property("color", &ColorTransform::color, &ColorTransform::setColor)
            .constructor([](const Args& v) {
                // Omitted arguments default to multipliers of 1 and offsets of 0, so a call
                // without arguments makes the identity.
                return make<ColorTransform>(v.get(0, 1.0), v.get(1, 1.0), v.get(2, 1.0), v.get(3, 1.0), v.get(4, 0.0),
                                            v.get(5, 0.0), v.get(6, 0.0), v.get(7, 0.0));
            })
            .build();
    return r;
}

// Reads the offsets alone, whatever the multipliers are; negative offsets count as 0 and fractions
// are dropped.
uint32_t ColorTransform::color() const {
    auto channel = [](double off) { return static_cast<uint32_t>(std::clamp(off, 0.0, 255.0)); };
    return channel(redOffset) << 16 | channel(greenOffset) << 8 | channel(blueOffset);
}

// Alpha's multiplier and offset are kept, so shapes keep their transparency; bits above the low 24
// are ignored.
void ColorTransform::setColor(uint32_t rgb) {
    redMultiplier = greenMultiplier = blueMultiplier = 0;
    redOffset = (rgb >> 16) & 0xFF;
    greenOffset = (rgb >> 8) & 0xFF;
    blueOffset = rgb & 0xFF;
}

void ColorTransform::concat(const ColorTransform& inner) {
    // Offsets come first because they need the multipliers from before the merge. With 0.5 and 10
    // here and 2 and 20 in inner, the result is multiplier 1 and offset 20: 100 becomes 120, as it
    // does in two steps.
    redOffset += redMultiplier * inner.redOffset;
    greenOffset += greenMultiplier * inner.greenOffset;
    blueOffset += blueMultiplier * inner.blueOffset;
    alphaOffset += alphaMultiplier * inner.alphaOffset;
    redMultiplier *= inner.redMultiplier;
    greenMultiplier *= inner.greenMultiplier;
    blueMultiplier *= inner.blueMultiplier;
    alphaMultiplier *= inner.alphaMultiplier;
}

bool ColorTransform::isIdentity() const {
    return redMultiplier == 1 && greenMultiplier == 1 && blueMultiplier == 1 && alphaMultiplier == 1 &&
           redOffset == 0 && greenOffset == 0 && blueOffset == 0 && alphaOffset == 0;
}

uint32_t ColorTransform::apply(uint32_t argb) const {
    auto channel = [&](int shift, double mul, double off) {
        double c = static_cast<double>((argb >> shift) & 0xFF) * mul + off;
        // Clamping before the shift keeps a channel from spilling into its neighbour.
        return static_cast<uint32_t>(std::clamp(std::floor(c), 0.0, 255.0)) << shift;
    };
    return channel(24, alphaMultiplier, alphaOffset) | channel(16, redMultiplier, redOffset) |
           channel(8, greenMultiplier, greenOffset) | channel(0, blueMultiplier, blueOffset);
}

}  // namespace platform

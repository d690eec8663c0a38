#pragma once
// The play field's snowy ground: one 600 x 600 tile of the colour with soft
// grey blotches where fractal noise is bright, and a fine grain. The tile
// repeats without a seam.

#include <cstdint>
#include <memory>

#include "platform/pixels/BitmapData.hpp"

namespace view {

class GroundTexture {
public:
    GroundTexture() = delete;

    static constexpr int SIZE = 600;
    static constexpr double NOISE_BASE = 150;
    static constexpr uint32_t NOISE_OCTAVES = 5;
    // Blotch pixels at or below this ARGB value are cleared.
    static constexpr uint32_t BLOTCH_THRESHOLD = 0xFF90FFFF;
    static constexpr double BLOTCH_ALPHA = 0.7;
    static constexpr int32_t GRAIN_SEED = 123;
    static constexpr uint32_t GRAIN_HIGH = 48;

    // `noiseSeed` picks the blotches (the play field draws one from 0 to 299).
    static std::shared_ptr<platform::BitmapData> make(uint32_t color, int32_t noiseSeed);
    // The blotch layer alone, before it is blurred: what make() multiplies in.
    static std::shared_ptr<platform::BitmapData> blotches(const platform::BitmapData& base, int32_t noiseSeed);
};

}  // namespace view

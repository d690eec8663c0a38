/*
 * Layers a flat fill of the requested colour with two noise images to make the ground tile. make()
 * gets the first from blotches(), softens and weakens it, multiplies it in, then subtracts the
 * shared grain, so both layers can only darken the colour. Each call returns a new bitmap.
 */
#include "game/view/GroundTexture.hpp"

#include "platform/pixels/BitmapFilter.hpp"
#include "platform/pixels/ColorTransform.hpp"

namespace view {

std::shared_ptr<platform::BitmapData> GroundTexture::blotches(const platform::BitmapData& base, int32_t noiseSeed) {
    auto copy = base.clone();
    copy->perlinNoise(NOISE_BASE, NOISE_BASE, NOISE_OCTAVES, noiseSeed, true, true,
                      platform::BitmapData::RED | platform::BitmapData::GREEN | platform::BitmapData::BLUE, true);
    const platform::Rectangle all(0, 0, copy->width(), copy->height());
    // The noise is grey, so for opaque pixels red decides: 0xFF909090 is below 0xFF90FFFF and
    // turns transparent, 0xFF919191 stays.
    copy->threshold(*copy, all, platform::Point(), "<=", BLOTCH_THRESHOLD, 0x00000000);
    return copy;
}

namespace {
// The grain has a fixed seed, so it is the same image every time: made once.
const platform::BitmapData& grain() {
    static const auto image = [] {
        auto g = std::make_shared<platform::BitmapData>(GroundTexture::SIZE, GroundTexture::SIZE, true);
        g->noise(GroundTexture::GRAIN_SEED, 0, GroundTexture::GRAIN_HIGH,
                 platform::BitmapData::RED | platform::BitmapData::GREEN | platform::BitmapData::BLUE, true);
        return g;
    }();
    return *image;
}
}  // namespace

std::shared_ptr<platform::BitmapData> GroundTexture::make(uint32_t color, int32_t noiseSeed) {
    auto base = std::make_shared<platform::BitmapData>(SIZE, SIZE, true, color);
    const platform::Rectangle all(0, 0, SIZE, SIZE);
    auto copy = blotches(*base, noiseSeed);
    // Blurring has to follow the threshold, which leaves hard edges around the blotches.
    copy->applyFilter(*copy, all, platform::Point(), platform::BlurFilter(6, 3, 3));
    copy->colorTransform(all, platform::ColorTransform(1, 1, 1, BLOTCH_ALPHA));
    base->draw(*copy, nullptr, nullptr, platform::BlendMode::Multiply);
    // Takes up to GRAIN_HIGH, 48, off a channel.
    base->draw(grain(), nullptr, nullptr, platform::BlendMode::Subtract);
    return base;
}

}  // namespace view

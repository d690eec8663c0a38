#pragma once
// Helpers on pixel images: nine-slice scaling, resizing, cutting into
// tiles, grey conversion, conversion to and from rows of pixel values, and
// the frames of an animated display object as images.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/display/DisplayObject.hpp"
#include "platform/display/FrameClip.hpp"
#include "platform/pixels/Geometry.hpp"
#include "platform/pixels/BitmapData.hpp"

namespace ketrane::display {

class BitmapDataCore {
public:
    using Image = std::shared_ptr<platform::BitmapData>;
    using Rows = std::vector<std::vector<uint32_t>>;

    // The image at width × height with the parts outside the centre slice
    // `rect` kept at their size; the source itself when it already has that
    // size, the whole image stretched when the borders do not fit.
    static Image scale9Bmd(const Image& bmd, const platform::Rectangle& rect, int32_t width, int32_t height);
    // Tiles of (width ÷ xNum) × (height ÷ yNum) whole pixels, row by row;
    // none for no source.
    static std::optional<std::vector<Image>> createClips(const Image& bmd, int32_t xNum, int32_t yNum);
    // The source stretched into a new transparent width × height image.
    static Image drawResizeBmd(const Image& source, int32_t width = 8, int32_t height = 8);
    static Image drawResizeBmd(const platform::DisplayObject& source, int32_t width = 8, int32_t height = 8);
    // The source scaled into a new transparent image of the scaled size.
    static Image drawScaleBmd(const Image& source, double scaleX = 1, double scaleY = 1);
    // Grey by (30 R + 59 G + 11 B) / 100, opaque.
    static Image toGray(const Image& source);
    // Rows top to bottom of 0xAARRGGBB values.
    static Rows bmdToArr(const Image& bmd);
    // A transparent image of the rows' size with the non-zero values
    // written; scaled by drawScaleBmd when scale is not 1.
    static Image arrToBmd(const Rows& arr, double scale = 1);
    // One new transparent image per frame, first to last: as large as the
    // clip on that frame plus the offsets (whole pixels, at least 1), the
    // clip drawn in it, about its centre with useCenterTranslate (for a clip
    // drawn around its origin). The clip is left stopped on its last frame.
    // None for no clip.
    static std::vector<Image> mcToBmdV(const std::shared_ptr<platform::FrameClip>& mc, bool useCenterTranslate = false,
                                       double xOffset = 0, double yOffset = 0);

private:
    static Image stretched(const platform::BitmapDrawable& source, double sourceWidth, double sourceHeight,
                           int32_t width, int32_t height);
};

}  // namespace ketrane::display

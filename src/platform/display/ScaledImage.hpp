#pragma once
// Copies of images scaled to a size in device pixels, shared by every node
// that shows the same image at the same size and kept in the render cache
// (pixel-art sprites scaled by 2 or 3 then cost one plain copy a frame).

#include "platform/pixels/CairoHandles.hpp"

namespace platform {

class BitmapData;

// The image scaled to width × height, nearest-neighbour or smoothed; made
// anew when the image's pixels changed or the cache let the copy go.
SharedSurface scaledImage(const BitmapData& image, int width, int height, bool smoothing);

}  // namespace platform

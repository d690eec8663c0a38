#pragma once
// Decoding PNG and JPEG files into pixel images. A file that is neither, or
// that is damaged, raises Error with the reason.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/pixels/BitmapData.hpp"

namespace platform {

// A PNG with an alpha channel (or a transparent colour) gives a transparent
// image; a PNG without one and a JPEG give an opaque image.
std::shared_ptr<BitmapData> decodeImage(std::span<const uint8_t> bytes);
// The same for bytes held as text, such as an embedded asset.
std::shared_ptr<BitmapData> decodeImage(std::string_view bytes);

}  // namespace platform

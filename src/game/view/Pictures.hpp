#pragma once
// The game's embedded pictures, decoded once and shared. The images are
// read-only: every view shows the same one, so none may draw into it.

#include <memory>

#include "platform/display/Bitmap.hpp"
#include "platform/pixels/BitmapData.hpp"

namespace view {

class Pictures {
public:
    Pictures() = delete;
    using Image = std::shared_ptr<platform::BitmapData>;

    static const Image& house();
    static const Image& fire();
    static const Image& food();
    static const Image& hunt();
    static const Image& seek();
    static const Image& man();
    static const Image& grave();
    static const Image& title();

    // The picture as pixel art: enlarged `scale` times without smoothing,
    // its top-left corner at minus half its scaled size, so it is centred
    // on the origin of whatever holds it.
    static std::shared_ptr<platform::Bitmap> centred(const Image& image, double scale);
};

}  // namespace view

/*
 * Gives each embedded picture an accessor that decodes it at the first call and then returns the
 * same shared image, and wraps such an image in a centred, scaled bitmap.
 */
#include "game/view/Pictures.hpp"

#include "assets/Embedded.hpp"
#include "platform/pixels/ImageDecode.hpp"

namespace view {

// One decoded image per embedded file, made at first use.
#define KALDORA_PICTURE(name, bytes)                                          \
    const Pictures::Image& Pictures::name() {                                \
        static const Image image = platform::decodeImage(assets::bytes());   \
        return image;                                                         \
    }

// The first argument names the accessor, the second the function in assets that supplies the
// encoded bytes.
KALDORA_PICTURE(house, housePng)
KALDORA_PICTURE(fire, firePng)
KALDORA_PICTURE(food, foodPng)
KALDORA_PICTURE(hunt, huntPng)
KALDORA_PICTURE(seek, seekPng)
KALDORA_PICTURE(man, manPng)
KALDORA_PICTURE(grave, gravePng)
KALDORA_PICTURE(title, titleJpg)

#undef KALDORA_PICTURE

std::shared_ptr<platform::Bitmap> Pictures::centred(const Image& image, double scale) {
    auto bitmap = platform::make<platform::Bitmap>(image, "auto", false);
    bitmap->setScaleX(scale);
    bitmap->setScaleY(scale);
    // Width and height include the scale, so it must be set first: 20 pixels at scale 3 give a
    // width of 60 and an x of -30.
    bitmap->setX(-bitmap->width() / 2);
    bitmap->setY(-bitmap->height() / 2);
    return bitmap;
}

}  // namespace view

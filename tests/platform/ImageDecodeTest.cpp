// Decoding PNG and JPEG files into pixel images.

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/pixels/ImageDecode.hpp"

namespace {

using platform::BitmapData;
using platform::decodeImage;
using platform::make;

using Bytes = std::vector<uint8_t>;

// cairo hands over the file in pieces, so each call appends to the Bytes behind closure.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<Bytes*>(closure)->insert(static_cast<Bytes*>(closure)->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// The image written as PNG by cairo; opaque images go out without alpha.
Bytes pngOf(const BitmapData& image) {
    // Borrowed from the image and not destroyed here; only the temporary copy made below is.
    cairo_surface_t* s = image.surface();
    cairo_surface_t* rgb = nullptr;
    if (!image.transparent()) {
        // Without an alpha channel in the surface, cairo writes an RGB PNG, which is what lets the
        // decoder report the image as opaque.
        rgb = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width(), image.height());
        cairo_t* cr = cairo_create(rgb);
        cairo_set_source_surface(cr, s, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        s = rgb;
    }
    Bytes out;
    EXPECT_EQ(cairo_surface_write_to_png_stream(s, &appendBytes, &out), CAIRO_STATUS_SUCCESS);
    if (rgb) cairo_surface_destroy(rgb);
    return out;
}

void appendJpeg(void* context, void* data, int size) {
    auto* bytes = static_cast<const uint8_t*>(data);
    static_cast<Bytes*>(context)->insert(static_cast<Bytes*>(context)->end(), bytes, bytes + size);
}

// A 16 × 8 JPEG: left 8 × 8 block red, right one blue (whole blocks, so
// the lossy coding keeps the flat colours closely).
Bytes redBlueJpeg() {
    std::vector<uint8_t> rgb(16 * 8 * 3);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = &rgb[static_cast<size_t>(y * 16 + x) * 3];
            p[0] = x < 8 ? 220 : 20;
            p[1] = 30;
            p[2] = x < 8 ? 40 : 200;
        }
    Bytes out;
    EXPECT_NE(stbi_write_jpg_to_func(&appendJpeg, &out, 16, 8, 3, rgb.data(), 100), 0);
    return out;
}

// Returns the error's text, or "(decoded)" when nothing was thrown. That marker contains none of
// the words the tests search for, so an unexpected success fails them too. Exceptions of other
// types pass through and fail the test.
std::string failureOf(const Bytes& bytes) {
    try {
        decodeImage(bytes);
    } catch (const platform::Error& e) {
        return e.what();
    }
    return "(decoded)";
}

TEST(ImageDecode, PngWithAlphaComesBackPixelForPixel) {
    auto image = make<BitmapData>(3, 2, true, 0);
    image->setPixel32(0, 0, 0xFFFF0000);
    // cairo stores premultiplied colours, which can lose precision at partial alpha. Channels of 0
    // or 255 survive exactly: 255 becomes 128 at alpha 0x80 and returns to 255, so the comparison
    // can be exact.
    image->setPixel32(1, 0, 0x8000FF00);
    image->setPixel32(2, 1, 0x400000FF);
    auto decoded = decodeImage(pngOf(*image));
    ASSERT_EQ(decoded->width(), 3);
    ASSERT_EQ(decoded->height(), 2);
    EXPECT_TRUE(decoded->transparent());
    EXPECT_EQ(decoded->getPixels(*decoded->rect()), image->getPixels(*image->rect()));
}

TEST(ImageDecode, PngWithoutAlphaGivesAnOpaqueImage) {
    auto image = make<BitmapData>(2, 2, false, 0xFF102030);
    image->setPixel32(1, 1, 0xFFA0B0C0);
    auto decoded = decodeImage(pngOf(*image));
    EXPECT_FALSE(decoded->transparent());
    EXPECT_EQ(decoded->getPixels(*decoded->rect()), image->getPixels(*image->rect()));
}

TEST(ImageDecode, JpegGivesAnOpaqueImageOfItsColours) {
    auto decoded = decodeImage(redBlueJpeg());
    ASSERT_EQ(decoded->width(), 16);
    ASSERT_EQ(decoded->height(), 8);
    EXPECT_FALSE(decoded->transparent());
    // Colours may be 6 steps off because JPEG is lossy, but alpha must be exactly 255.
    auto close = [](uint32_t argb, int r, int g, int b) {
        return (argb >> 24) == 255 && std::abs(static_cast<int>((argb >> 16) & 0xFF) - r) <= 6 &&
               std::abs(static_cast<int>((argb >> 8) & 0xFF) - g) <= 6 && std::abs(static_cast<int>(argb & 0xFF) - b) <= 6;
    };
    // Both probes lie well inside their 8 × 8 blocks, away from the edge between red and blue.
    EXPECT_TRUE(close(decoded->getPixel32(3, 4), 220, 30, 40)) << std::hex << decoded->getPixel32(3, 4);
    EXPECT_TRUE(close(decoded->getPixel32(12, 4), 20, 30, 200)) << std::hex << decoded->getPixel32(12, 4);
}

TEST(ImageDecode, DamagedOrUnknownFilesRaiseErrorsWithTheReason) {
    auto image = make<BitmapData>(8, 8, true, 0x80FF0000);
    const Bytes png = pngOf(*image);
    // Half the file still begins with the PNG signature, so it is taken for a PNG and fails only
    // when the data run out.
    Bytes truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    Bytes scrambled = png;
    // The last 12 bytes, the closing IEND chunk, are left intact, so the file still ends properly
    // and the damage lies before that.
    for (size_t i = 41; i < scrambled.size() - 12; ++i) scrambled[i] ^= 0x5A;  // inside the image data
    Bytes jpegHeaderOnly = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0, 0};
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0};

    EXPECT_NE(failureOf(truncated).find("PNG"), std::string::npos) << failureOf(truncated);
    EXPECT_NE(failureOf(scrambled).find("PNG"), std::string::npos) << failureOf(scrambled);
    EXPECT_NE(failureOf(jpegHeaderOnly).find("JPEG"), std::string::npos) << failureOf(jpegHeaderOnly);
    // Matches neither format, so it gets a fixed message; empty input has one of its own.
    EXPECT_EQ(failureOf(gif), "not a PNG or JPEG image");
    EXPECT_EQ(failureOf({}), "no image data");
}

TEST(ImageDecode, HeadersAskingForHugeImagesAreRefusedBeforeDecoding) {
    auto image = make<BitmapData>(1, 1);
    Bytes png = pngOf(*image);
    // IHDR width 0x00100000 (about a million pixels wide).
    png[16] = 0x00, png[17] = 0x10, png[18] = 0x00, png[19] = 0x00;
    EXPECT_NE(failureOf(png).find("too large"), std::string::npos) << failureOf(png);
}

}  // namespace

/*
 * Turns the bytes of a PNG or JPEG file into a BitmapData, choosing the decoder by the leading
 * bytes alone. Both decoders take the size from the header and have it checked before they decode,
 * so an absurd size costs no pixel memory. PNG data goes through cairo, and a surface with alpha
 * becomes the image without a copy, while other PNGs are painted onto an opaque one. JPEG data
 * goes through stb_image and is packed into cairo's pixel layout by hand.
 */
#include "platform/pixels/ImageDecode.hpp"

#include <stb_image.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/pixels/CairoHandles.hpp"

namespace platform {

namespace {

constexpr uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The length test comes first because std::equal walks the whole prefix and would read past the
// end of shorter input.
bool startsWith(std::span<const uint8_t> bytes, std::span<const uint8_t> prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

bool isPng(std::span<const uint8_t> bytes) { return startsWith(bytes, PNG_SIGNATURE); }

bool isJpeg(std::span<const uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// Refuses sizes no pixel image may have before any pixel memory is taken,
// so a damaged or hostile header cannot ask for gigabytes.
void checkDimensions(uint64_t width, uint64_t height, const char* kind) {
    // In 64 bits the product of two 32-bit PNG fields cannot overflow, and a negative int cast by
    // the JPEG path turns huge and fails the side test.
    if (width < 1 || height < 1 || width > BitmapData::MAX_SIDE || height > BitmapData::MAX_SIDE ||
        width * height > static_cast<uint64_t>(BitmapData::MAX_PIXELS))
        throw Error(std::string(kind) + " image of " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels is too large");
}

// The caller guarantees four readable bytes. For example 00 00 01 2C gives 1 << 8 | 0x2C = 300.
uint32_t bigEndian32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// cairo's PNG reader pulls the file through this.
struct ByteReader {
    // Borrowed, not copied: the bytes must outlive the reader.
    std::span<const uint8_t> bytes;
    size_t position = 0;
};

cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length) {
    auto* r = static_cast<ByteReader*>(closure);
    // position never passes the size, so the subtraction cannot wrap. A request for more than is
    // left fails whole instead of giving a short read.
    if (r->bytes.size() - r->position < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, r->bytes.data() + r->position, length);
    r->position += length;
    return CAIRO_STATUS_SUCCESS;
}

std::shared_ptr<BitmapData> decodePng(std::span<const uint8_t> bytes) {
    // Signature, then the IHDR chunk: length, "IHDR", width, height.
    if (bytes.size() < 24 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
        throw Error("damaged PNG image: no header");
    // The width sits at 8 signature + 4 length + 4 type bytes = 16 and the height at 20, so the 24
    // bytes tested above cover both.
    checkDimensions(bigEndian32(bytes.data() + 16), bigEndian32(bytes.data() + 20), "PNG");

    ByteReader reader{bytes};
    SurfacePtr decoded(cairo_image_surface_create_from_png_stream(&readBytes, &reader));
    // cairo reports a failed decode through the status of the surface it returns, not by a null
    // pointer.
    cairo_status_t status = cairo_surface_status(decoded.get());
    if (status != CAIRO_STATUS_SUCCESS)
        throw Error(std::string("damaged PNG image: ") + cairo_status_to_string(status));
    if (cairo_image_surface_get_format(decoded.get()) == CAIRO_FORMAT_ARGB32)
        return make<BitmapData>(decoded.release(), true);

    // No alpha channel (cairo gives RGB24): an opaque image.
    auto image = make<BitmapData>(cairo_image_surface_get_width(decoded.get()),
                                  cairo_image_surface_get_height(decoded.get()), false, 0xFF000000u);
    {
        // The block ends the context before the surface is marked dirty and handed out.
        CairoPtr cr(cairo_create(image->surface()));
        cairo_set_source_surface(cr.get(), decoded.get(), 0, 0);
        cairo_paint(cr.get());
    }
    cairo_surface_mark_dirty(image->surface());
    return image;
}

std::shared_ptr<BitmapData> decodeJpeg(std::span<const uint8_t> bytes) {
    // stb_image takes the length as an int, so a larger size would not survive the cast below.
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) throw Error("JPEG image too large");
    const auto length = static_cast<int>(bytes.size());
    int width = 0, height = 0, components = 0;
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &components))
        throw Error(std::string("damaged JPEG image: ") + stbi_failure_reason());
    checkDimensions(static_cast<uint64_t>(width), static_cast<uint64_t>(height), "JPEG");

    // The final 4 asks for four bytes a pixel whatever the file holds, which the copy loop relies
    // on; components still receives the file's own count.
    stbi_uc* rgba = stbi_load_from_memory(bytes.data(), length, &width, &height, &components, 4);
    if (!rgba) throw Error(std::string("damaged JPEG image: ") + stbi_failure_reason());
    auto image = make<BitmapData>(width, height, false, 0xFF000000u);
    cairo_surface_t* s = image->surface();
    // cairo needs a flush before its pixel memory is touched directly and a mark_dirty afterwards.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < height; ++y) {
        // cairo's rows are stride bytes apart, which may exceed width * 4, while stb_image's rows
        // are packed without gaps.
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        const stbi_uc* src = rgba + static_cast<size_t>(y) * width * 4;
        // Red 0x12, green 0x34, blue 0x56 become 0xFF123456; the source's fourth byte is ignored.
        for (int x = 0; x < width; ++x, src += 4)
            row[x] = 0xFF000000u | uint32_t{src[0]} << 16 | uint32_t{src[1]} << 8 | src[2];
    }
    stbi_image_free(rgba);
    cairo_surface_mark_dirty(s);
    return image;
}

}  // namespace

// Empty input matches neither signature, so it needs no test up front and just gets its own
// message.
std::shared_ptr<BitmapData> decodeImage(std::span<const uint8_t> bytes) {
    if (isPng(bytes)) return decodePng(bytes);
    if (isJpeg(bytes)) return decodeJpeg(bytes);
    throw Error(bytes.empty() ? "no image data" : "not a PNG or JPEG image");
}

std::shared_ptr<BitmapData> decodeImage(std::string_view bytes) {
    return decodeImage(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace platform
